#!/usr/bin/env node
// Measures how the console takes a burst of workstation status changes: with
// 5,000 machines loaded, 1,000 "VmStatusChanged" events are published at once
// through the stand-in's test control, and the script prints the longest task
// the page ran meanwhile (long-task entries: only tasks over 50 ms exist), the
// longest gap between animation frames, and the time until the page had drawn
// the changes. It starts its own stand-in (default port 5191) and builds the UI
// for that origin when the build is missing.
//   node e2e/measure-status-burst.mjs [--port N] [--machines N] [--events N] [--runs N]
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from '@playwright/test';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const option = (name, fallback) => {
  const i = process.argv.indexOf(`--${name}`);
  return i > 0 ? Number(process.argv[i + 1]) : fallback;
};
const port = option('port', 5191);
const machines = option('machines', 5000);
const events = option('events', 1000);
const runs = option('runs', 3);
const origin = `http://127.0.0.1:${port}`;
const binary = process.env.VT_DEMO_SERVICE ?? path.join(repo, 'build', 'bin', 'varnel-demo-service');
const uiDir = process.env.VT_UI_DIR ?? path.join(repo, 'build', `measure-ui-${port}`);

if (!existsSync(binary)) throw new Error(`no stand-in at ${binary} (set VT_DEMO_SERVICE)`);
if (!existsSync(path.join(uiDir, 'index.html'))) {
  const built = spawnSync('npx', ['vite', 'build', '--outDir', uiDir, '--emptyOutDir'], {
    cwd: path.join(repo, 'ui'),
    env: { ...process.env, VITE_API_ORIGIN: origin },
    stdio: 'inherit',
  });
  if (built.status !== 0) throw new Error('UI build failed');
}

const settings = JSON.parse(readFileSync(path.join(repo, 'demo-service', 'settings.json'), 'utf8'));
const admin = settings.administrators.find((a) => a.role === 'SuperAdministrator' && !a.totpSecret);

const service = spawn(
  binary,
  [
    '--address',
    '127.0.0.1',
    '--port',
    String(port),
    '--test-control',
    '--no-simulation',
    '--fleet-size',
    String(machines),
    '--ui-dir',
    uiDir,
  ],
  { stdio: ['ignore', 'pipe', 'pipe'] },
);
const stop = () => service.exitCode === null && service.kill('SIGTERM');
process.on('exit', stop);

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
async function control(method, route, body) {
  const response = await fetch(`${origin}/__test/${route}`, {
    method,
    headers: body ? { 'Content-Type': 'application/json' } : {},
    body: body ? JSON.stringify(body) : undefined,
  });
  if (!response.ok) throw new Error(`${route}: ${response.status} ${await response.text()}`);
  return response.status === 204 ? null : response.json();
}
for (let i = 0; ; i++) {
  try {
    await fetch(`${origin}/`);
    break;
  } catch {
    if (i > 100) throw new Error('the stand-in did not start');
    await sleep(100);
  }
}

const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking'],
});
try {
  const page = await browser.newPage({ viewport: { width: 1440, height: 900 } });
  await page.addInitScript(() => {
    const w = window;
    w.__longTasks = [];
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) w.__longTasks.push({ start: entry.startTime, duration: entry.duration });
    }).observe({ type: 'longtask', buffered: true });
    w.__lastMutation = 0;
    new MutationObserver(() => {
      w.__lastMutation = Date.now();
    }).observe(document, { subtree: true, childList: true, characterData: true, attributes: true });
    w.__maxFrameGap = 0;
    let last = performance.now();
    const frame = (now) => {
      w.__maxFrameGap = Math.max(w.__maxFrameGap, now - last);
      last = now;
      requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  });

  let received = 0;
  let lastReceived = 0;
  page.on('websocket', (socket) => {
    socket.on('framereceived', ({ payload }) => {
      const text = typeof payload === 'string' ? payload : payload.toString();
      const n = text.split('"VmStatusChanged"').length - 1;
      if (n > 0) {
        received += n;
        lastReceived = Date.now();
      }
    });
  });

  const loadStarted = Date.now();
  await page.goto(origin + '/');
  await page.getByLabel('Email address').fill(admin.email);
  await page.getByLabel('Password', { exact: true }).fill(admin.password);
  await page.getByRole('button', { name: 'Sign In' }).click();
  for (let i = 0; ; i++) {
    const { statusConnections } = await control('GET', 'hub/connections');
    if (statusConnections >= 1) break;
    if (i > 300) throw new Error('the console did not open a status connection');
    await sleep(100);
  }
  await page.waitForLoadState('networkidle');
  console.log(`signed in, fleet loaded and hub connected in ${Date.now() - loadStarted} ms`);

  const results = [];
  for (let run = 1; run <= runs; run++) {
    await sleep(1500);
    await page.evaluate(() => {
      window.__longTasks = [];
      window.__maxFrameGap = 0;
    });
    received = 0;
    const sent = Date.now();
    await control('POST', 'hub/burst', { count: events });
    // Wait for every event, then for the page to fall quiet.
    while (received < events && Date.now() - sent < 30_000) await sleep(20);
    await sleep(1000);
    const page_ = await page.evaluate(() => ({
      longTasks: window.__longTasks,
      lastMutation: window.__lastMutation,
      maxFrameGap: window.__maxFrameGap,
    }));
    const longest = page_.longTasks.reduce((max, t) => Math.max(max, t.duration), 0);
    const result = {
      run,
      received,
      deliveredMs: lastReceived - sent,
      appliedMs: page_.lastMutation >= sent ? page_.lastMutation - sent : null,
      longTasks: page_.longTasks.length,
      longestTaskMs: longest,
      maxFrameGapMs: Math.round(page_.maxFrameGap),
    };
    results.push(result);
    console.log(
      `run ${run}: ${received}/${events} events received in ${result.deliveredMs} ms; ` +
        `page drawn ${result.appliedMs === null ? 'no change seen' : `${result.appliedMs} ms`} after the burst; ` +
        `long tasks: ${result.longTasks} (longest ${longest ? `${longest.toFixed(0)} ms` : 'none over 50 ms'}); ` +
        `longest frame gap ${result.maxFrameGapMs} ms`,
    );
  }
  const worst = Math.max(...results.map((r) => r.longestTaskMs));
  console.log(
    `status burst, ${machines} machines, ${events} events: longest task ${worst ? `${worst.toFixed(0)} ms` : 'under 50 ms (none reported)'}`,
  );
} finally {
  await browser.close();
  stop();
}
