#!/usr/bin/env node
// Prints how fast the Policies page's "Applies to" selector is with a large fleet, in milliseconds:
//   - open: from the press on the selector (fleet already loaded by the shell) to its list painted;
//   - keystroke: from each key typed into it to the narrowed list painted, and the script's share
//     of it (key pressed to the list's new rows in the document).
// Starts its own stand-in service with 5,000 machines on a port of its own and a UI build made
// for that origin. Goals: open under 200 ms, keystroke under 50 ms.
//   node e2e/measure-policy-selector.mjs [--service PATH] [--port N] [--fleet N] [--runs N]
import { chromium } from '@playwright/test';
import { median, signedInPage, startMeasuredStandIn } from './measure-stand-in.mjs';

const { origin, admin, fleet, runs, child } = await startMeasuredStandIn({ port: 5218, runs: 5 });

// Marks taken inside the page. `start` is set by the measured action; the first change of the
// list after it, followed by a paint, ends the measurement.
function installMarks() {
  const marks = { start: null, updated: null, painted: null };
  window.__vtMarks = marks;
  const afterPaint = (done) => requestAnimationFrame(() => setTimeout(() => done(performance.now()), 0));
  const begin = () => {
    marks.start = performance.now();
    marks.updated = null;
    marks.painted = null;
  };
  window.__vtBegin = begin;
  document.addEventListener('keydown', begin, true);
  const touchesList = (record) => {
    const element = record.target.nodeType === 1 ? record.target : record.target.parentElement;
    if (element?.closest('[role="listbox"]')) return true;
    return [...record.addedNodes].some(
      (node) => node.nodeType === 1 && (node.matches('[role="listbox"]') || node.querySelector('[role="listbox"]')),
    );
  };
  new MutationObserver((records) => {
    if (marks.start === null || marks.painted !== null) return;
    if (!records.some(touchesList)) return;
    marks.painted = -1;
    marks.updated = performance.now();
    afterPaint((t) => (marks.painted = t));
  }).observe(document, { subtree: true, childList: true, characterData: true, attributes: true });
}

const fmt = (n) => n.toFixed(1);

const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
try {
  const page = await signedInPage(browser, { origin, admin, initScript: installMarks });
  await page.getByRole('navigation', { name: 'Console pages' }).getByText('Policies', { exact: true }).click();
  await page.getByText(/^\d+ of 16 capabilities enabled$/).waitFor({ timeout: 60_000 });

  const selector = page.getByRole('combobox', { name: 'Applies to' });
  // The shell's fleet is whole once the selector offers every machine (and the global entry and separator).
  await selector.click();
  await page.waitForFunction(
    (n) => document.querySelector('[role="listbox"] [role="option"]')?.getAttribute('aria-setsize') === String(n),
    fleet + 2,
    { timeout: 60_000 },
  );
  await page.keyboard.press('Escape');

  const opens = [];
  const keys = [];
  const updates = [];
  const typed = ['1', '0', '0', '7', 'Backspace', 'Backspace', 'Backspace', 'Backspace', 'h', 'a'];
  for (let run = 0; run < runs; run++) {
    await page.waitForFunction(() => !document.querySelector('[role="listbox"]'));
    await selector.evaluate((input) => {
      input.focus();
      window.__vtBegin();
      input.click();
    });
    await page.waitForFunction(() => (window.__vtMarks?.painted ?? -1) > 0, null, { timeout: 10_000 });
    opens.push(await page.evaluate(() => window.__vtMarks.painted - window.__vtMarks.start));

    for (const key of typed) {
      await page.keyboard.press(key);
      await page.waitForFunction(() => (window.__vtMarks?.painted ?? -1) > 0, null, { timeout: 10_000 });
      keys.push(await page.evaluate(() => window.__vtMarks.painted - window.__vtMarks.start));
      updates.push(await page.evaluate(() => window.__vtMarks.updated - window.__vtMarks.start));
    }
    const options = await page.locator('[role="listbox"] [role="option"]').count();
    console.log(
      `run ${run + 1}: open ${fmt(opens[opens.length - 1])} ms; keystrokes ${keys
        .slice(-typed.length)
        .map(fmt)
        .join(', ')} ms; rows in the document at the end: ${options}`,
    );
    await page.keyboard.press('Escape');
    await page.keyboard.press('Tab');
  }
  console.log(`fleet: ${fleet} machines, ${runs} runs`);
  console.log(
    `open "Applies to" (press to list painted): median ${fmt(median(opens))} ms, worst ${fmt(Math.max(...opens))} ms (goal < 200 ms)`,
  );
  console.log(
    `keystroke to narrowed list painted: median ${fmt(median(keys))} ms, worst ${fmt(Math.max(...keys))} ms over ${keys.length} keys (goal < 50 ms)`,
  );
  console.log(
    `keystroke to the list's rows in the document (script work): median ${fmt(median(updates))} ms, worst ${fmt(Math.max(...updates))} ms`,
  );
} finally {
  await browser.close();
  child.kill('SIGTERM');
}
