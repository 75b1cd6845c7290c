#!/usr/bin/env node
// Prints how fast the Dashboard is with a large fleet, in milliseconds:
//  - first draw: from the press on the sidebar's "Dashboard" (fleet already loaded) until the
//    page with its figures and first cards is painted; the first press includes fetching the
//    page's code, later presses do not;
//  - reload: from navigation start until the Dashboard shows the whole fleet, painted;
//  - search: from a keystroke in the search box until the filtered grid is painted.
// Starts its own stand-in service with 5,000 machines and a UI build made for its origin.
//   node e2e/measure-dashboard.mjs [--service PATH] [--port N] [--fleet N] [--runs N]
import { chromium } from '@playwright/test';
import { startMeasuredStandIn } from './measure-stand-in.mjs';

const { origin, admin, fleet, runs, child } = await startMeasuredStandIn({ port: 5220, runs: 7 });

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};
const ms = (value) => `${value.toFixed(1)} ms`;

// Inside the page: a mark when the Dashboard shows `want` machines in its figures and has
// drawn cards, taken after the next paint.
function watchDashboard(want) {
  const marks = { start: performance.now() };
  window.__vtDash = marks;
  const ready = () => {
    const total = document.querySelector('.vt-machine-grid li')?.getAttribute('aria-setsize');
    const figures = document.querySelector('[data-figure="connected"]');
    return figures !== null && total === String(want);
  };
  const check = () => {
    if (marks.drawn !== undefined || !ready()) return;
    marks.drawn = performance.now();
    observer.disconnect();
    requestAnimationFrame(() => setTimeout(() => (marks.painted = performance.now()), 0));
  };
  const observer = new MutationObserver(check);
  observer.observe(document, { subtree: true, childList: true, attributes: true, characterData: true });
  check();
}

const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
try {
  const page = await browser.newPage({ viewport: { width: 1440, height: 900 } });
  await page.goto(origin + '/logs');
  await page.getByLabel('Email address').fill(admin.email);
  await page.getByLabel('Password', { exact: true }).fill(admin.password);
  await page.getByRole('button', { name: 'Sign In' }).click();
  await page.waitForFunction(
    () => !/No VMs enrolled/.test(document.querySelector('[data-pill="health"]')?.textContent ?? 'No VMs enrolled'),
    null,
    { timeout: 60_000 },
  );

  const nav = page.getByRole('navigation', { name: 'Console pages' });
  const firstDraws = [];
  for (let run = 0; run < runs; run++) {
    await nav.getByRole('button', { name: 'Activity Logs' }).click();
    await page.waitForFunction(() => document.querySelector('.vt-dashboard') === null);
    await page.evaluate(watchDashboard, fleet);
    await nav.getByRole('button', { name: 'Dashboard' }).click();
    await page.waitForFunction(() => window.__vtDash.painted !== undefined, null, { timeout: 30_000 });
    const figure = await page.evaluate(() => window.__vtDash.painted - window.__vtDash.start);
    firstDraws.push(figure);
    console.log(
      `press ${run + 1}: Dashboard with ${fleet} machines drawn ${ms(figure)} after the press${run === 0 ? " (includes fetching the page's code)" : ''}`,
    );
  }

  const reloads = [];
  for (let run = 0; run < Math.min(runs, 3); run++) {
    await page.addInitScript(`(${watchDashboard.toString()})(${fleet})`);
    await page.reload();
    await page.waitForFunction(() => window.__vtDash?.painted !== undefined, null, { timeout: 60_000 });
    const figure = await page.evaluate(() => window.__vtDash.painted);
    reloads.push(figure);
    console.log(`reload ${run + 1}: whole fleet on the Dashboard, painted ${ms(figure)} after navigation start`);
  }

  // Keystrokes: the time from the key's event to the painted grid of the filtered cards.
  await page.evaluate(() => {
    const marks = { keys: [], done: [] };
    window.__vtKeys = marks;
    const heading = document.getElementById('vt-dash-machines');
    document.addEventListener('keydown', (event) => marks.keys.push(event.timeStamp), true);
    let last = heading.textContent;
    new MutationObserver(() => {
      if (heading.textContent === last) return;
      last = heading.textContent;
      const at = marks.keys.length - 1;
      requestAnimationFrame(() => setTimeout(() => (marks.done[at] = performance.now()), 0));
    }).observe(document.querySelector('.vt-dashboard'), { subtree: true, childList: true, characterData: true });
  });
  const search = page.getByRole('searchbox', { name: 'Search VMs or employees…' });
  await search.click();
  const typed = [];
  for (const word of ['eng', 'pc-1', 'smith', 'ops', '100.64']) {
    for (const key of word) {
      await page.keyboard.press(key);
      await page.waitForTimeout(120);
    }
    const counts = await page.evaluate(() => {
      const marks = window.__vtKeys;
      const figures = marks.done.map((done, i) => (done === undefined ? null : done - marks.keys[i]));
      marks.keys = [];
      marks.done = [];
      return figures;
    });
    const heading = await page.locator('#vt-dash-machines').textContent();
    typed.push(...counts.filter((v) => v !== null));
    console.log(
      `typed "${word}": ${counts.map((v) => (v === null ? 'no change' : v.toFixed(1))).join(', ')} ms per key (${heading})`,
    );
    await search.fill('');
  }

  console.log(`fleet: ${fleet} machines`);
  console.log(
    `median first draw of the Dashboard after a press (code already fetched): ${ms(median(firstDraws.slice(1)))}; first press: ${ms(firstDraws[0])}; goal under 200 ms`,
  );
  console.log(`median reload until the whole fleet is painted on the Dashboard: ${ms(median(reloads))}`);
  console.log(
    `keystroke to filtered grid painted: median ${ms(median(typed))}, worst ${ms(Math.max(...typed))} over ${typed.length} keys; goal under 50 ms`,
  );
} finally {
  await browser.close();
  child.kill('SIGTERM');
}
