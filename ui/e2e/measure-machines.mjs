#!/usr/bin/env node
// Prints how fast the Virtual Machines page is with a large fleet, in milliseconds:
//   - first draw: from the press on "Virtual Machines" in the sidebar (fleet already loaded) to the
//     table's rows painted;
//   - keystroke: from each key pressed in the top bar's search to the filtered table painted, and
//     the script's share of it (key pressed to the table's new rows in the document);
//   - also the cold figure: from navigation start at /vms to the table's rows painted.
// Starts its own stand-in service with 5,000 machines on a port of its own and a UI build made
// for that origin. Goals: first draw under 200 ms, keystroke under 50 ms.
//   node e2e/measure-machines.mjs [--service PATH] [--port N] [--fleet N] [--runs N]
import { chromium } from '@playwright/test';
import { startMeasuredStandIn } from './measure-stand-in.mjs';

const { origin, admin, fleet, runs, child } = await startMeasuredStandIn({ port: 5193, runs: 5 });

// Marks taken inside the page. `start` is set by the measured action; the first table change after
// it, followed by a paint, ends the measurement.
function installMarks() {
  const marks = { start: null, updated: null, painted: null, rowsPainted: null };
  window.__vtMarks = marks;
  const afterPaint = (done) => requestAnimationFrame(() => setTimeout(() => done(performance.now()), 0));
  document.addEventListener(
    'keydown',
    () => {
      marks.start = performance.now();
      marks.updated = null;
      marks.painted = null;
    },
    true,
  );
  const onPage = (records) =>
    records.some((record) => {
      const element = record.target.nodeType === 1 ? record.target : record.target.parentElement;
      return element?.closest('.vt-machines') != null;
    });
  new MutationObserver((records) => {
    const rows = document.querySelector('table[aria-label="Virtual machines"] tbody tr[data-machine]');
    if (rows && marks.rowsPainted === null) {
      marks.rowsPainted = -1;
      afterPaint((t) => (marks.rowsPainted = t));
    }
    if (marks.start !== null && marks.painted === null && onPage(records)) {
      marks.painted = -1;
      marks.updated = performance.now();
      afterPaint((t) => (marks.painted = t));
    }
  }).observe(document, { subtree: true, childList: true, characterData: true });
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};
const fmt = (n) => n.toFixed(1);

const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
try {
  const page = await browser.newPage({ viewport: { width: 1440, height: 900 } });
  await page.addInitScript(installMarks);
  await page.goto(origin + '/');
  await page.getByLabel('Email address').fill(admin.email);
  await page.getByLabel('Password', { exact: true }).fill(admin.password);
  await page.getByRole('button', { name: 'Sign In' }).click();
  await page.locator('.vt-profile__button').waitFor();

  const switches = [];
  const colds = [];
  const keys = [];
  const updates = [];
  for (let run = 0; run < runs; run++) {
    // Cold: the page's own address, the fleet loading with it.
    await page.goto(origin + '/vms');
    await page.waitForFunction(() => (window.__vtMarks?.rowsPainted ?? -1) > 0, null, { timeout: 60_000 });
    colds.push(await page.evaluate(() => window.__vtMarks.rowsPainted));
    await page.waitForFunction(
      (n) => document.querySelector('.vt-machines__footer')?.textContent?.endsWith(`of ${n} virtual machines`),
      fleet.toLocaleString('en-US'),
      { timeout: 60_000 },
    );

    // First draw: from the Dashboard, with the fleet held by the shell.
    await page.getByRole('navigation', { name: 'Console pages' }).getByText('Dashboard', { exact: true }).click();
    await page.waitForFunction(() => !document.querySelector('table[aria-label="Virtual machines"]'));
    await page.evaluate(() => {
      window.__vtMarks.rowsPainted = null;
    });
    const link = page.getByRole('navigation', { name: 'Console pages' }).getByText('Virtual Machines', { exact: true });
    const pressed = await link.evaluate((element) => {
      const at = performance.now();
      element.click();
      return at;
    });
    await page.waitForFunction(() => (window.__vtMarks?.rowsPainted ?? -1) > 0, null, { timeout: 60_000 });
    switches.push((await page.evaluate(() => window.__vtMarks.rowsPainted)) - pressed);

    // Keystrokes: a machine code typed one key at a time, each answered by a filtered table.
    const search = page.getByRole('searchbox', { name: 'Search VMs or employees…' });
    await search.focus();
    for (const key of ['e', 'n', 'g', '-', '1']) {
      await page.keyboard.press(key);
      await page.waitForFunction(() => (window.__vtMarks?.painted ?? -1) > 0, null, { timeout: 10_000 });
      keys.push(await page.evaluate(() => window.__vtMarks.painted - window.__vtMarks.start));
      updates.push(await page.evaluate(() => window.__vtMarks.updated - window.__vtMarks.start));
    }
    for (let i = 0; i < 5; i++) {
      await page.keyboard.press('Backspace');
      await page.waitForFunction(() => (window.__vtMarks?.painted ?? -1) > 0, null, { timeout: 10_000 });
      keys.push(await page.evaluate(() => window.__vtMarks.painted - window.__vtMarks.start));
      updates.push(await page.evaluate(() => window.__vtMarks.updated - window.__vtMarks.start));
    }
    console.log(
      `run ${run + 1}: cold /vms rows painted at ${fmt(colds[colds.length - 1])} ms; ` +
        `page switch to rows painted ${fmt(switches[switches.length - 1])} ms; ` +
        `keystrokes ${keys.slice(-10).map(fmt).join(', ')} ms`,
    );
  }
  console.log(`fleet: ${fleet} machines, ${runs} runs`);
  console.log(
    `first draw of Virtual Machines (sidebar press to rows painted): median ${fmt(median(switches))} ms, worst ${fmt(Math.max(...switches))} ms (goal < 200 ms)`,
  );
  console.log(
    `keystroke to filtered table painted: median ${fmt(median(keys))} ms, worst ${fmt(Math.max(...keys))} ms over ${keys.length} keys (goal < 50 ms)`,
  );
  console.log(
    `keystroke to the table's rows in the document (script work): median ${fmt(median(updates))} ms, worst ${fmt(Math.max(...updates))} ms`,
  );
  console.log(
    `cold load at /vms (navigation start to rows painted, fleet load included): median ${fmt(median(colds))} ms`,
  );
} finally {
  await browser.close();
  child.kill('SIGTERM');
}
