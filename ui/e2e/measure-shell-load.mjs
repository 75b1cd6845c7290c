#!/usr/bin/env node
// Prints how long the console takes with a large fleet: the machine-list load (first to last
// page of /api/vms), the first drawing of the frame and the moment the loaded list is drawn,
// in milliseconds, over several reloads of a signed-in window.
// Starts its own stand-in service with 5,000 machines on a port of its own and a UI build made
// for that origin.
//   node e2e/measure-shell-load.mjs [--service PATH] [--port N] [--fleet N] [--runs N]
import { chromium } from '@playwright/test';
import { startMeasuredStandIn } from './measure-stand-in.mjs';

const { origin, admin, fleet, runs, child } = await startMeasuredStandIn({ port: 5191, runs: 5 });

// Marks taken inside the page: the frame's first appearance and the loaded list in the health pill
// (which reads "Checking the estate…" until the list answers).
function installMarks() {
  const marks = {};
  window.__vtMarks = marks;
  const afterPaint = (name) => requestAnimationFrame(() => setTimeout(() => (marks[name] = performance.now()), 0));
  new MutationObserver(() => {
    if (marks.frame === undefined && document.querySelector('.vt-shell')) {
      marks.frame = performance.now();
      afterPaint('framePainted');
    }
    const pill = document.querySelector('[data-pill="health"]');
    if (
      marks.listed === undefined &&
      pill &&
      !/^(No VMs enrolled|Checking the estate…)$/.test(pill.textContent ?? '')
    ) {
      marks.listed = performance.now();
      afterPaint('listedPainted');
    }
  }).observe(document, { subtree: true, childList: true, characterData: true });
  marks.longTasks = [];
  try {
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) marks.longTasks.push(Math.round(entry.duration));
    }).observe({ type: 'longtask', buffered: true });
  } catch {
    // No long-task timing in this browser.
  }
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
try {
  const page = await browser.newPage({ viewport: { width: 1440, height: 900 } });
  await page.goto(origin + '/');
  await page.getByLabel('Email address').fill(admin.email);
  await page.getByLabel('Password', { exact: true }).fill(admin.password);
  await page.getByRole('button', { name: 'Sign In' }).click();
  await page.locator('.vt-profile__button').waitFor();
  await page.addInitScript(installMarks);

  const results = [];
  for (let run = 0; run < runs; run++) {
    await page.reload();
    await page.waitForFunction(() => window.__vtMarks?.listedPainted !== undefined, null, { timeout: 60_000 });
    const figures = await page.evaluate(() => {
      const vms = performance
        .getEntriesByType('resource')
        .filter((entry) => new URL(entry.name).pathname === '/api/vms');
      const first = Math.min(...vms.map((entry) => entry.startTime));
      const last = Math.max(...vms.map((entry) => entry.responseEnd));
      const marks = window.__vtMarks;
      return {
        pages: vms.length,
        frame: marks.framePainted,
        load: last - first,
        listed: marks.listedPainted,
        listedAfterLoad: marks.listedPainted - last,
        longestTask: Math.max(0, ...marks.longTasks),
      };
    });
    results.push(figures);
    console.log(
      `run ${run + 1}: ${figures.pages} pages of /api/vms; frame drawn at ${figures.frame.toFixed(0)} ms, ` +
        `list load ${figures.load.toFixed(0)} ms, list drawn at ${figures.listed.toFixed(0)} ms ` +
        `(${figures.listedAfterLoad.toFixed(0)} ms after the last page), longest task ${figures.longestTask} ms`,
    );
  }
  const count = await page.locator('[data-pill="health"]').textContent();
  console.log(`fleet: ${fleet} machines (health pill: "${count}")`);
  console.log(
    `median of ${runs}: frame first drawn ${median(results.map((r) => r.frame)).toFixed(0)} ms after navigation start; ` +
      `machine-list load ${median(results.map((r) => r.load)).toFixed(0)} ms; ` +
      `loaded list drawn ${median(results.map((r) => r.listed)).toFixed(0)} ms after navigation start`,
  );
} finally {
  await browser.close();
  child.kill('SIGTERM');
}
