#!/usr/bin/env node
// Prints how the Screenshots page copes with one employee's many screenshots:
//   - opening a day of 500 screenshots (the To date set, so the day's range applies) to the first
//     100 thumbnails drawn, in milliseconds (goal 1 s);
//   - the page's JavaScript heap after the first page and after 20 page turns, garbage collected
//     before each reading (goal: within 10 % of the first);
//   - the object URLs alive after each turn (URL.createObjectURL minus revokeObjectURL, counted by
//     an init script): a page of 100 tiles should hold 100, never more.
// Starts its own stand-in on port 5213 with a UI build for that origin, and gives the first
// machine 2,100 screenshots today and 500 on the day before.
//   node e2e/measure-screenshots.mjs [--service PATH] [--port N] [--runs N]
import { chromium } from '@playwright/test';
import { startMeasuredStandIn } from './measure-stand-in.mjs';

const { origin, admin, runs, child } = await startMeasuredStandIn({
  port: 5213,
  runs: 5,
  fleet: 50,
  testControl: true,
});

const DAY_COUNT = 500;
const TODAY_COUNT = 2100;
const TURNS = 20;

async function control(route, body) {
  const answer = await fetch(`${origin}/__test/${route}`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(body),
  });
  if (!answer.ok) throw new Error(`${route}: ${answer.status} ${await answer.text()}`);
  return answer.json();
}

const pad = (n) => String(n).padStart(2, '0');
const localDate = (d) => `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;

// Today's screenshots come 7 s apart up to now; start late enough in the day that they all fall on it.
const now = new Date();
const startOfToday = new Date(now.getFullYear(), now.getMonth(), now.getDate());
if (now.getTime() - startOfToday.getTime() < TODAY_COUNT * 7_000 + 60_000) {
  throw new Error('too early in the local day for 2,100 screenshots 7 s apart; run it later or with another TZ');
}
await control('media/set', { screenshots: TODAY_COUNT, recordings: 0, machines: 1 });
const yesterday = new Date(now.getFullYear(), now.getMonth(), now.getDate() - 1, 9, 0, 0);
const dayItems = Array.from({ length: DAY_COUNT }, (_, i) => ({
  kind: 'Screenshot',
  key: `shots/measure/day-${String(i).padStart(4, '0')}.jpg`,
  capturedUtc: new Date(yesterday.getTime() + i * 7_000).toISOString().replace(/\.\d{3}Z$/, 'Z'),
}));
await control('media/items', { items: dayItems });
const day = localDate(yesterday);

// Counts object URLs alive, and marks when the shown thumbnails have all been drawn.
function installCounters() {
  const live = new Set();
  const create = URL.createObjectURL.bind(URL);
  const revoke = URL.revokeObjectURL.bind(URL);
  URL.createObjectURL = (object) => {
    const url = create(object);
    live.add(url);
    return url;
  };
  URL.revokeObjectURL = (url) => {
    live.delete(url);
    revoke(url);
  };
  const marks = { start: null, drawn: null, want: 100 };
  window.__vtShots = { live, marks };
  document.addEventListener(
    'input',
    (event) => {
      if (event.target instanceof HTMLInputElement && event.target.type === 'date') {
        marks.start = performance.now();
        marks.drawn = null;
      }
    },
    true,
  );
  document.addEventListener(
    'load',
    (event) => {
      if (!(event.target instanceof HTMLImageElement) || !event.target.classList.contains('vt-shots__thumb')) return;
      if (marks.start === null || marks.drawn !== null) return;
      const drawn = [...document.querySelectorAll('img.vt-shots__thumb')].filter(
        (i) => i.complete && i.naturalWidth > 0,
      );
      if (drawn.length >= marks.want) {
        marks.drawn = -1;
        requestAnimationFrame(() => setTimeout(() => (marks.drawn = performance.now()), 0));
      }
    },
    true,
  );
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const fmt = (n) => n.toFixed(0);
const mib = (bytes) => (bytes / 1024 / 1024).toFixed(2);

const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
try {
  const page = await browser.newPage({ viewport: { width: 1440, height: 900 } });
  await page.addInitScript(installCounters);
  await page.goto(origin + '/');
  await page.getByLabel('Email address').fill(admin.email);
  await page.getByLabel('Password', { exact: true }).fill(admin.password);
  await page.getByRole('button', { name: 'Sign In' }).click();
  await page.locator('.vt-profile__button').waitFor();
  await page.goto(origin + '/screenshots');

  const thumbsDrawn = (n) =>
    page.waitForFunction(
      (want) =>
        [...document.querySelectorAll('img.vt-shots__thumb')].filter((i) => i.complete && i.naturalWidth > 0).length >=
        want,
      n,
      { timeout: 60_000 },
    );
  await thumbsDrawn(100);

  // Opening the day: From, then To, which makes the range apply and loads the day's first page.
  const from = page.getByLabel('From', { exact: true });
  const to = page.getByLabel('To', { exact: true });
  const opens = [];
  for (let run = 0; run < runs; run++) {
    await from.fill(day);
    await to.fill(day);
    await page.waitForFunction(() => (window.__vtShots.marks.drawn ?? -1) > 0, null, { timeout: 60_000 });
    opens.push(await page.evaluate(() => window.__vtShots.marks.drawn - window.__vtShots.marks.start));
    const heading = await page.locator('.vt-shots__heading').textContent();
    console.log(
      `run ${run + 1}: the day's first 100 thumbnails drawn ${fmt(opens[opens.length - 1])} ms after To was set (${heading})`,
    );
    await page.getByRole('button', { name: 'Clear', exact: true }).click();
    await page.evaluate(() => (window.__vtShots.marks.start = null));
    await thumbsDrawn(100);
  }

  // Heap over page turns through today's screenshots.
  const cdp = await page.context().newCDPSession(page);
  const heap = async () => {
    await cdp.send('HeapProfiler.collectGarbage');
    await cdp.send('HeapProfiler.collectGarbage');
    return (await cdp.send('Runtime.getHeapUsage')).usedSize;
  };
  const liveUrls = () => page.evaluate(() => window.__vtShots.live.size);
  const before = await heap();
  const urlCounts = [];
  const pager = page.getByRole('navigation', { name: 'screenshots pages (top)' });
  let shown = 1;
  for (let turn = 1; turn <= TURNS; turn++) {
    // Forward ten pages, then back.
    const forward = turn <= TURNS / 2;
    await pager.getByRole('button', { name: forward ? 'Next' : 'Previous' }).click();
    shown += forward ? 1 : -1;
    await page.waitForFunction(
      (n) => document.querySelector('.vt-pager__line')?.textContent?.includes(`page ${n} of`),
      shown,
      { timeout: 60_000 },
    );
    await thumbsDrawn(100);
    urlCounts.push(await liveUrls());
  }
  const after = await heap();
  const growth = ((after - before) / before) * 100;

  console.log(
    `day of ${DAY_COUNT} screenshots: first 100 thumbnails drawn, median ${fmt(median(opens))} ms, worst ${fmt(Math.max(...opens))} ms over ${runs} runs (goal 1000 ms)`,
  );
  console.log(
    `JS heap: ${mib(before)} MiB after the first page, ${mib(after)} MiB after ${TURNS} page turns: ${growth >= 0 ? '+' : ''}${growth.toFixed(1)} % (goal within 10 %)`,
  );
  console.log(`object URLs alive after each turn: ${urlCounts.join(', ')} (a page shows 100 tiles)`);
} finally {
  await browser.close();
  child.kill('SIGTERM');
}
