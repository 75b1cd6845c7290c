#!/usr/bin/env node
// Prints how fast the machine drawer's Software tab searches 2,000 installed applications,
// in milliseconds: from each key pressed in "Search installed apps…" to the filtered list
// painted, and the script's share of it (key pressed to the list's new rows in the document).
// Starts its own stand-in service (40 machines, test control on) on a port of its own, gives the
// first machine 2,000 applications, and a UI build made for that origin. Goal: under 50 ms a key.
//   node e2e/measure-software-search.mjs [--service PATH] [--port N] [--runs N] [--apps N]
import { chromium } from '@playwright/test';
import { median, option, signedInPage, startMeasuredStandIn } from './measure-stand-in.mjs';

const apps = Number(option('apps', '2000'));
const { origin, admin, runs, child } = await startMeasuredStandIn({
  port: 5197,
  runs: 5,
  fleet: 40,
  testControl: true,
});

// Marks taken inside the page: `start` at the key; the search box's input event (React answers it
// at once) is followed by the next paint, which shows whatever the list became; `updated` is the
// first change inside the list's section, when the key changed what it shows.
function installMarks() {
  const marks = { start: null, updated: null, painted: null };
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
  document.addEventListener(
    'input',
    () => {
      if (marks.start === null || marks.painted !== null) return;
      marks.painted = -1;
      afterPaint((t) => (marks.painted = t));
    },
    true,
  );
  new MutationObserver((records) => {
    const inList = records.some((record) => {
      const element = record.target.nodeType === 1 ? record.target : record.target.parentElement;
      return element?.closest('[aria-labelledby="vt-software-apps"]') != null;
    });
    if (marks.start !== null && marks.updated === null && inList) marks.updated = performance.now();
  }).observe(document, { subtree: true, childList: true, characterData: true });
}

const fmt = (n) => n.toFixed(1);

const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
try {
  const page = await signedInPage(browser, { origin, admin, initScript: installMarks });
  await page.goto(origin + '/vms');
  const firstRow = page.locator('table[aria-label="Virtual machines"] tbody tr[data-machine]').first();
  await firstRow.waitFor();
  const machineId = await firstRow.getAttribute('data-machine');
  const answer = await fetch(`${origin}/__test/approvals/vms/${encodeURIComponent(machineId)}/software`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ count: apps }),
  });
  if (!answer.ok) throw new Error(`test control refused the software list: ${answer.status}`);
  const { installed } = await answer.json();

  const keys = [];
  const updates = [];
  for (let run = 0; run < runs; run++) {
    await page
      .locator(`tr[data-machine="${machineId}"]`)
      .getByRole('button', { name: /^Details of / })
      .click();
    const drawer = page.locator('.vt-drawer[role="dialog"]');
    await drawer.getByRole('tab', { name: 'Software' }).click();
    await drawer.getByRole('heading', { name: `Installed apps (${installed})` }).waitFor({ timeout: 30_000 });
    const search = drawer.getByRole('searchbox', { name: 'Search installed apps' });
    await search.focus();
    const typed = [];
    for (const key of ['m', 'i', 'c', 'r', 'o', 'Backspace', 'Backspace', 'Backspace', 'Backspace', 'Backspace']) {
      await page.keyboard.press(key);
      await page.waitForFunction(() => (window.__vtMarks?.painted ?? -1) > 0, null, { timeout: 10_000 });
      const [painted, updated] = await page.evaluate(() => [
        window.__vtMarks.painted - window.__vtMarks.start,
        window.__vtMarks.updated === null ? null : window.__vtMarks.updated - window.__vtMarks.start,
      ]);
      keys.push(painted);
      if (updated !== null) updates.push(updated);
      typed.push(painted);
    }
    console.log(`run ${run + 1}: keystrokes ${typed.map(fmt).join(', ')} ms`);
    await drawer.getByRole('button', { name: 'Close details' }).click();
    await drawer.waitFor({ state: 'detached' });
  }
  console.log(`installed apps: ${installed} of ${apps} reported (the rest removed), ${runs} runs`);
  console.log(
    `keystroke to filtered list painted: median ${fmt(median(keys))} ms, worst ${fmt(Math.max(...keys))} ms over ${keys.length} keys (goal < 50 ms)`,
  );
  console.log(
    `keystroke to the list's rows in the document (script work): median ${fmt(median(updates))} ms, worst ${fmt(Math.max(...updates))} ms`,
  );
} finally {
  await browser.close();
  child.kill('SIGTERM');
}
