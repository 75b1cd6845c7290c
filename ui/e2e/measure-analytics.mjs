#!/usr/bin/env node
// Prints how fast the Analytics page answers with a large fleet, in milliseconds:
//  - the 30-day summary call of the whole fleet, timed from this script (first call, then the median);
//  - the page's first draw after that answer: from the end of the summary's response (as the
//    browser's resource timing saw it) until the figures are painted.
// Starts its own stand-in service with 5,000 machines and a UI build made for its origin.
//   node e2e/measure-analytics.mjs [--service PATH] [--port N] [--fleet N] [--runs N]
import { chromium } from '@playwright/test';
import { startMeasuredStandIn } from './measure-stand-in.mjs';

const { origin, admin, fleet, runs, child } = await startMeasuredStandIn({ port: 5215, runs: 5 });

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};
const ms = (value) => `${value.toFixed(1)} ms`;

async function token() {
  const res = await fetch(`${origin}/api/auth/login`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', 'X-VarnelTeam-Client': 'admin-web (web)' },
    body: JSON.stringify({ email: admin.email, password: admin.password, totpCode: null }),
  });
  if (!res.ok) throw new Error(`sign-in failed (${res.status})`);
  return (await res.json()).accessToken;
}

// Inside the page: marks when the figures are drawn after the next summary answer, painted
// (the summary first shows that it loads, then its figures).
function watchAnalytics() {
  const marks = {};
  window.__vtAnalytics = marks;
  const summary = () => document.querySelector('.vt-analytics__summary');
  const check = () => {
    const box = summary();
    if (marks.drawn !== undefined || !box) return;
    if (box.getAttribute('aria-busy') === 'true') marks.loading = true;
    if (!marks.loading || box.getAttribute('aria-busy') === 'true') return;
    if (!box.querySelector('.vt-analytics-figure')) return;
    marks.drawn = performance.now();
    observer.disconnect();
    requestAnimationFrame(() => setTimeout(() => (marks.painted = performance.now()), 0));
  };
  const observer = new MutationObserver(check);
  observer.observe(document, { subtree: true, childList: true, attributes: true });
}

try {
  const bearer = await token();
  const calls = [];
  for (let run = 0; run < runs + 1; run++) {
    const now = new Date();
    const from = new Date(now.getTime() - 720 * 3_600_000);
    const query = new URLSearchParams({ fromUtc: from.toISOString(), toUtc: now.toISOString(), topApplications: '10' });
    const started = performance.now();
    const res = await fetch(`${origin}/api/activity/summary?${query}`, {
      headers: { Authorization: `Bearer ${bearer}`, 'X-VarnelTeam-Client': 'admin-web (web)' },
    });
    const body = await res.json();
    const took = performance.now() - started;
    if (!res.ok) throw new Error(`summary failed (${res.status})`);
    calls.push(took);
    console.log(`summary call ${run + 1}: ${ms(took)} (${Math.round(body.totalSeconds / 3600)} h tracked)`);
  }

  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu'],
  });
  const draws = [];
  try {
    const page = await browser.newPage({ viewport: { width: 1440, height: 900 } });
    await page.goto(origin + '/analytics');
    await page.getByLabel('Email address').fill(admin.email);
    await page.getByLabel('Password', { exact: true }).fill(admin.password);
    await page.getByRole('button', { name: 'Sign In' }).click();
    await page.locator('.vt-analytics-figure').first().waitFor({ timeout: 60_000 });
    for (let run = 0; run < runs; run++) {
      await page.getByRole('button', { name: '7 days' }).click();
      await page.locator('.vt-analytics__summary:not([aria-busy])  .vt-analytics-figure').first().waitFor();
      await page.evaluate(() => performance.clearResourceTimings());
      await page.evaluate(watchAnalytics);
      await page.getByRole('button', { name: '30 days' }).click();
      await page.waitForFunction(() => window.__vtAnalytics.painted !== undefined, null, { timeout: 30_000 });
      const figure = await page.evaluate(() => {
        const answer = performance
          .getEntriesByType('resource')
          .filter((e) => e.name.includes('/api/activity/summary'))
          .at(-1);
        return window.__vtAnalytics.painted - answer.responseEnd;
      });
      draws.push(figure);
      console.log(`draw ${run + 1}: 30-day analytics painted ${ms(figure)} after the summary's answer`);
    }
  } finally {
    await browser.close();
  }

  console.log(`fleet: ${fleet} machines`);
  console.log(
    `30-day fleet summary call: first ${ms(calls[0])}, median of the next ${runs} ${ms(median(calls.slice(1)))}; goal under 500 ms`,
  );
  console.log(`median first draw of the Analytics page after the answer: ${ms(median(draws))}; goal under 300 ms`);
} finally {
  child.kill('SIGTERM');
}
