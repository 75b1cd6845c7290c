#!/usr/bin/env node
// Prints how the recordings player copes with a large recording, for each run:
//   - Play to playing: from the press on "Play" to the video's first "playing" event with its
//     time advancing (the whole download through the API client included), in milliseconds;
//   - memory returned: the JS heap (after a forced collection) and the page's live object URLs
//     before the first playback, while a video plays, and after its player is closed; at the end,
//     how many of the videos' URLs still answer (the video bytes live outside the JS heap, behind
//     those URLs).
// Starts its own stand-in on a port of its own with 50 MB recordings on one machine, and a UI
// build made for that origin. Goal: playing within 2 s; after closing, no live object URL and the
// heap back near where it started.
//   node e2e/measure-recordings.mjs [--service PATH] [--port N] [--runs N] [--megabytes N]
import { chromium } from '@playwright/test';
import { CHROMIUM_ARGS } from './chromium-args.mjs';
import { option, startMeasuredStandIn } from './measure-stand-in.mjs';

const megabytes = Number(option('megabytes', '50'));
const { origin, admin, runs, child } = await startMeasuredStandIn({
  port: 5214,
  runs: 5,
  fleet: 20,
  testControl: true,
});

async function control(path, body) {
  const response = await fetch(origin + path, {
    method: body === undefined ? 'GET' : 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  if (!response.ok) throw new Error(`${path}: ${response.status} ${await response.text()}`);
  return response.json();
}

// Counts the object URLs the page makes and revokes, and marks the first "playing" of a video
// whose time has moved.
function installMarks() {
  const live = new Set();
  const made = [];
  const make = URL.createObjectURL.bind(URL);
  const revoke = URL.revokeObjectURL.bind(URL);
  URL.createObjectURL = (object) => {
    const url = make(object);
    live.add(url);
    made.push(url);
    return url;
  };
  URL.revokeObjectURL = (url) => {
    live.delete(url);
    revoke(url);
  };
  const marks = { live, made, start: null, playing: null };
  window.__vtMarks = marks;
  document.addEventListener(
    'timeupdate',
    (event) => {
      if (marks.start !== null && marks.playing === null && event.target.currentTime > 0)
        marks.playing = performance.now();
    },
    true,
  );
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const mb = (bytes) => (bytes / (1024 * 1024)).toFixed(1);

const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: [...CHROMIUM_ARGS, '--autoplay-policy=no-user-gesture-required'],
});
try {
  await control('/__test/media/set', { recordings: runs, recordingBytes: megabytes * 1024 * 1024, machines: 1 });
  const state = await control('/__test/media/state');
  const recording = state.pending.find((item) => item.kind === 'Recording');
  if (!recording) throw new Error('the stand-in made no recording');

  const page = await browser.newPage({ viewport: { width: 1440, height: 900 } });
  const cdp = await page.context().newCDPSession(page);
  const heap = async () => {
    await cdp.send('HeapProfiler.collectGarbage');
    return (await cdp.send('Runtime.getHeapUsage')).usedSize;
  };
  const liveUrls = () => page.evaluate(() => window.__vtMarks.live.size);

  await page.addInitScript(installMarks);
  await page.goto(origin + '/');
  await page.getByLabel('Email address').fill(admin.email);
  await page.getByLabel('Password', { exact: true }).fill(admin.password);
  await page.getByRole('button', { name: 'Sign In' }).click();
  await page.locator('.vt-profile__button').waitFor();
  await page.goto(origin + '/recordings');
  await page.locator('.vt-employee-list').getByRole('button', { name: recording.employeeName }).first().click();
  const rows = page.locator('ul[aria-label="Recordings"] > li');
  await rows.first().waitFor();

  const before = await heap();
  const timings = [];
  const lines = [];
  for (let run = 0; run < runs; run++) {
    const play = rows.nth(run % (await rows.count())).getByRole('button', { name: 'Play' });
    await page.evaluate(() => {
      window.__vtMarks.start = null;
      window.__vtMarks.playing = null;
    });
    const pressed = await play.evaluate((button) => {
      window.__vtMarks.start = performance.now();
      button.click();
      return window.__vtMarks.start;
    });
    await page.waitForFunction(() => window.__vtMarks.playing !== null, null, { timeout: 60_000 });
    const playing = await page.evaluate(() => window.__vtMarks.playing);
    timings.push(playing - pressed);
    const whilePlaying = await heap();
    const urlsPlaying = await liveUrls();
    await page.getByRole('button', { name: 'Close player' }).click();
    await page.getByRole('dialog', { name: /^Recording from / }).waitFor({ state: 'detached' });
    const after = await heap();
    const urlsAfter = await liveUrls();
    lines.push(
      `run ${run + 1}: Play to playing ${timings.at(-1).toFixed(0)} ms; JS heap ${mb(whilePlaying)} MB playing, ` +
        `${mb(after)} MB closed; live object URLs ${urlsPlaying} playing, ${urlsAfter} closed`,
    );
  }
  for (const line of lines) console.log(line);
  console.log(`recording: ${megabytes} MB (${recording.sizeBytes.toLocaleString('en-US')} bytes), ${runs} runs`);
  console.log(
    `Play to playing: median ${median(timings).toFixed(0)} ms, worst ${Math.max(...timings).toFixed(0)} ms (goal < 2000 ms)`,
  );
  // A revoked URL that still answers would mean its video's bytes are still held.
  const stillAnswering = await page.evaluate(async () => {
    let answering = 0;
    for (const url of window.__vtMarks.made) {
      try {
        await fetch(url);
        answering++;
      } catch {
        // Revoked: the bytes behind it are released.
      }
    }
    return answering;
  });
  console.log(
    `JS heap before the first playback ${mb(before)} MB, after the last player closed ${mb(await heap())} MB; ` +
      `live object URLs after closing: ${await liveUrls()}, video URLs that still answer: ${stillAnswering} (goal 0 and 0)`,
  );
} finally {
  await browser.close();
  child.kill('SIGTERM');
}
