#!/usr/bin/env node
// Prints what the Live Monitoring page costs against the stand-in's in-process agents, on
// loopback in Debian's Chromium:
//   - opening the page: the stream tickets it asks for before any "Start viewing" (goal 0);
//   - five tiles watching at once for --seconds (default 30): decoded frames per second per tile
//     from the peer connection's counters and from the frames presented (goal ≥ 14 each),
//     glass to glass per tile from the stamp each agent draws into its frames to that frame's
//     display (goal p50 ≤ 35 ms each), and the longest main-thread task meanwhile (goal none
//     over 50 ms).
// Starts its own stand-in (40 machines, port 5196) and a UI build made for that origin.
//   node e2e/measure-live-grid.mjs [--service PATH] [--port N] [--fleet N] [--seconds N]
import { readFileSync } from 'node:fs';
import { chromium } from '@playwright/test';
import { LIVE_VIEW_ARGS } from './chromium-args.mjs';
import { quantile } from './measure-live-control.mjs';
import { option, startMeasuredStandIn } from './measure-stand-in.mjs';
import { readPictureStamp } from './picture-stamp.mjs';

const TILES = 5;
const { origin, admin, fleet, child } = await startMeasuredStandIn({ port: 5196, fleet: 40, testControl: true });
const seconds = Number(option('seconds', '30'));

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const fmt = (n) => (n == null || Number.isNaN(n) ? 'n/a' : n.toFixed(1));

// Runs in the page before its own scripts: every peer connection, every presented frame of each
// tile's picture with its stamp while sampling, and the main thread's long tasks.
function installGridMarks(readStamp) {
  let skew = 0;
  for (let i = 0; i < 5; i++) skew += Date.now() - (performance.timeOrigin + performance.now());
  skew /= 5;
  const wall = (t) => performance.timeOrigin + t + skew;
  const marks = { sampling: false, frames: {}, peers: [], longTasks: [] };
  window.__vtGrid = marks;

  const NativePeer = window.RTCPeerConnection;
  window.RTCPeerConnection = class extends NativePeer {
    constructor(...args) {
      super(...args);
      marks.peers.push(this);
    }
  };

  const watched = new WeakSet();
  const watch = (video) => {
    if (watched.has(video)) return;
    watched.add(video);
    const onFrame = (now, meta) => {
      const tile = video.closest('[data-machine]')?.getAttribute('data-machine') ?? '?';
      if (marks.sampling) {
        const frames = (marks.frames[tile] ??= { presented: [], samples: [] });
        frames.presented.push({ at: wall(meta.expectedDisplayTime), count: meta.presentedFrames });
        const stamp = readStamp(video);
        if (stamp !== null) frames.samples.push({ stamp, expected: wall(meta.expectedDisplayTime) });
      }
      video.requestVideoFrameCallback(onFrame);
    };
    video.requestVideoFrameCallback(onFrame);
  };
  new MutationObserver(() => {
    for (const video of document.querySelectorAll('video.vt-tile__video')) watch(video);
  }).observe(document, { subtree: true, childList: true });

  new PerformanceObserver((list) => {
    for (const task of list.getEntries()) {
      if (marks.sampling) marks.longTasks.push({ start: wall(task.startTime), ms: task.duration });
    }
  }).observe({ type: 'longtask' });
}

const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: LIVE_VIEW_ARGS });
try {
  // The fleet holds still: no tile changes its state while it is measured.
  const held = await fetch(`${origin}/__test/hub/simulation`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ on: false }),
  });
  if (!held.ok) throw new Error(`holding the simulation: ${held.status}`);
  const context = await browser.newContext({ viewport: { width: 1440, height: 900 } });
  const issued = await context.request.post(`${origin}/__test/refresh/issue`, { data: { email: admin.email } });
  if (!issued.ok()) throw new Error(`no session for ${admin.email}: ${issued.status()}`);
  await context.addInitScript(() => window.localStorage.setItem('varnelpro.hadSession', '1'));
  await context.addInitScript(`(${installGridMarks})(${readPictureStamp});`);

  const page = await context.newPage();
  const tickets = [];
  const presence = [];
  page.on('request', (request) => {
    const where = new URL(request.url()).pathname;
    if (where.endsWith('/stream-ticket')) tickets.push(where);
    if (where.endsWith('/presence')) presence.push(where);
  });

  // Opening the page: it is at rest once every tile has asked for its presence.
  await page.goto(`${origin}/live`);
  const start = page.getByRole('button', { name: /^Start viewing/ });
  await page.waitForFunction((n) => document.querySelectorAll('[data-tile-state="ready"]').length === n, TILES, {
    timeout: 30_000,
  });
  for (const deadline = Date.now() + 10_000; presence.length < TILES && Date.now() < deadline;) await sleep(50);
  await sleep(1000);
  const ticketsBeforeStart = tickets.length;

  for (let i = 0; i < TILES; i++) await start.first().click();
  await page.waitForFunction(
    (n) =>
      [...document.querySelectorAll('[data-tile-state="watching"] video')].filter((v) => v.videoWidth > 0).length === n,
    TILES,
    { timeout: 60_000 },
  );
  // Past the first frames' start-up before anything is counted.
  await sleep(2000);

  const counters = () =>
    page.evaluate(async () => {
      const out = [];
      for (const pc of window.__vtGrid.peers) {
        if (pc.connectionState === 'closed') continue;
        const report = await pc.getStats();
        for (const entry of report.values()) {
          if (entry.type === 'inbound-rtp' && entry.kind === 'video') {
            out.push({ framesDecoded: entry.framesDecoded ?? 0, at: Date.now() });
          }
        }
      }
      return out;
    });
  const before = await counters();
  await page.evaluate(() => (window.__vtGrid.sampling = true));
  await sleep(seconds * 1000);
  await page.evaluate(() => (window.__vtGrid.sampling = false));
  const after = await counters();
  const marks = await page.evaluate(() => ({
    frames: window.__vtGrid.frames,
    longTasks: window.__vtGrid.longTasks,
  }));
  const names = await page.evaluate(() =>
    Object.fromEntries(
      [...document.querySelectorAll('[data-machine]')].map((tile) => [
        tile.getAttribute('data-machine'),
        tile.querySelector('.vt-tile__machine')?.textContent ?? '?',
      ]),
    ),
  );

  const age = (stamp, at) => (at % 2 ** 32) - stamp + ((at % 2 ** 32) - stamp < -(2 ** 31) ? 2 ** 32 : 0);
  const load = readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
  console.log(`stand-in: ${fleet} machines; ${TILES} tiles; load average ${load}; ${seconds} s sampled`);
  console.log(`opening the page: ${ticketsBeforeStart} stream tickets before "Start viewing" (goal 0)`);
  const decoded = before.map((b, i) => ((after[i].framesDecoded - b.framesDecoded) / (after[i].at - b.at)) * 1000);
  console.log(`decoded frames per second per peer connection: ${decoded.map(fmt).join(', ')} (goal ≥ 14 each)`);
  for (const [tile, frames] of Object.entries(marks.frames)) {
    const first = frames.presented[0];
    const last = frames.presented.at(-1);
    const presentedFps =
      first && last && last.at > first.at ? ((last.count - first.count) / (last.at - first.at)) * 1000 : NaN;
    const glass = frames.samples.map((s) => age(s.stamp, s.expected));
    console.log(
      `tile ${names[tile] ?? tile}: presented ${fmt(presentedFps)} fps; glass to glass p50 ${fmt(quantile(glass, 0.5))} ms, ` +
        `p95 ${fmt(quantile(glass, 0.95))} ms over ${glass.length} frames (goal p50 ≤ 35 ms)`,
    );
  }
  const longest = marks.longTasks.reduce((max, task) => Math.max(max, task.ms), 0);
  console.log(
    `longest main-thread task while watching: ${marks.longTasks.length === 0 ? 'none over 50 ms' : `${fmt(longest)} ms`} ` +
      `(${marks.longTasks.length} long tasks) (goal none over 50 ms)`,
  );
} finally {
  await browser.close();
  child.kill('SIGTERM');
}
