#!/usr/bin/env node
// Prints how the Security Center's violations panel copes with 1,000 violations:
//   - draw: from the list's answer arriving to every row painted, and from the press on the
//     page's link to every row painted, in milliseconds;
//   - snapshots: how many images were fetched of how many rows have one, how many rows were in
//     view, and the most fetches running at once.
// Starts its own stand-in with test control, raises the violations through it, each with a
// snapshot. Goals: drawn within 500 ms; snapshots only for rows in view, at most four at a time.
//   node e2e/measure-security-violations.mjs [--service PATH] [--port N] [--fleet N] [--runs N] [--violations N]
import { chromium } from '@playwright/test';
import { median, option, signedInPage, startMeasuredStandIn } from './measure-stand-in.mjs';

const { origin, admin, runs, child } = await startMeasuredStandIn({
  port: 5219,
  runs: 5,
  fleet: 200,
  testControl: true,
});
const violations = Number(option('violations', '1000'));
const fmt = (n) => n.toFixed(1);

async function raiseViolations() {
  const login = await fetch(`${origin}/api/auth/login`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ email: admin.email, password: admin.password }),
  });
  const { accessToken } = await login.json();
  const vms = await (
    await fetch(`${origin}/api/vms?page=1&pageSize=500`, { headers: { Authorization: `Bearer ${accessToken}` } })
  ).json();
  const items = Array.isArray(vms) ? vms : vms.items;
  for (let i = 0; i < violations; i++) {
    const answer = await fetch(`${origin}/__test/security/violations`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({
        virtualMachineId: items[i % items.length].id,
        lock: true,
        snapshot: true,
        detail: `Measured ${i}`,
      }),
    });
    if (!answer.ok) throw new Error(`raising a violation failed: ${answer.status}`);
  }
}

const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
try {
  await raiseViolations();
  const page = await signedInPage(browser, { origin, admin });
  let running = 0;
  let most = 0;
  let fetched = 0;
  const shots = new Set();
  page.on('request', (r) => {
    if (!r.url().includes('/api/activity/screenshots/')) return;
    shots.add(r);
    fetched += 1;
    running += 1;
    most = Math.max(most, running);
  });
  const done = (r) => {
    if (shots.delete(r)) running -= 1;
  };
  page.on('requestfinished', done);
  page.on('requestfailed', done);

  const fromAnswer = [];
  const fromPress = [];
  for (let run = 0; run < runs; run++) {
    const listed = page.waitForResponse((r) => r.url().includes('/api/security-violations?cleared=false'));
    const pressed = await page.evaluate(() => performance.now());
    await page.getByRole('navigation', { name: 'Console pages' }).getByText('Security Center', { exact: true }).click();
    await listed;
    const painted = await page.evaluate(
      (n) =>
        new Promise((resolve) => {
          const check = () => {
            if (document.querySelectorAll('.vt-security__row').length >= n)
              requestAnimationFrame(() => setTimeout(() => resolve(performance.now()), 0));
            else requestAnimationFrame(check);
          };
          check();
        }),
      violations,
    );
    const answered = await page.evaluate(() => {
      const entries = performance
        .getEntriesByType('resource')
        .filter((e) => e.name.includes('/api/security-violations?cleared=false'));
      return entries[entries.length - 1].responseEnd;
    });
    fromAnswer.push(painted - answered);
    fromPress.push(painted - pressed);
    // Scrolled to the first row with a snapshot: a screenful of rows is in view.
    await page.locator('.vt-security__snapshot').first().scrollIntoViewIfNeeded();
    await page.waitForTimeout(1500);
    const withSnapshot = await page.locator('.vt-security__snapshot').count();
    const rows = await page.locator('.vt-security__row').count();
    const inView = await page.evaluate(() => {
      const h = window.innerHeight;
      return [...document.querySelectorAll('.vt-security__snapshot')].filter((el) => {
        const r = el.getBoundingClientRect();
        return r.bottom > 0 && r.top < h;
      }).length;
    });
    console.log(
      `run ${run + 1}: answer to painted ${fmt(fromAnswer.at(-1))} ms, press to painted ${fmt(fromPress.at(-1))} ms; ` +
        `${rows} rows, ${withSnapshot} with a snapshot, snapshots in view ${inView}, fetched so far ${fetched}, most at once ${most}`,
    );
    await page.getByRole('navigation', { name: 'Console pages' }).getByText('Dashboard', { exact: true }).click();
    fetched = 0;
    most = 0;
  }
  console.log(`violations: ${violations}, ${runs} runs`);
  console.log(
    `list answer to every row painted: median ${fmt(median(fromAnswer))} ms, worst ${fmt(Math.max(...fromAnswer))} ms (goal < 500 ms)`,
  );
  console.log(`press on the page's link to every row painted: median ${fmt(median(fromPress))} ms`);
} finally {
  await browser.close();
  child.kill('SIGTERM');
}
