#!/usr/bin/env node
// Prints how fast the Policies page's website filter card checks a long blocked list, in
// milliseconds: from each key typed at the end of a 5,000-line list to the card re-checked and
// painted (the findings under the list redrawn). Starts its own stand-in service on a port of
// its own and a UI build made for that origin. Goal: under 50 ms per keystroke.
//   node e2e/measure-domain-check.mjs [--service PATH] [--port N] [--runs N] [--lines N]
import { chromium } from '@playwright/test';
import { median, option, signedInPage, startMeasuredStandIn } from './measure-stand-in.mjs';

const { origin, admin, runs, child } = await startMeasuredStandIn({ port: 5219, runs: 5, fleet: 40 });
const lines = Number(option('lines', '5000'));

// A list of mostly good domains with look-alikes and malformed entries mixed in.
function domainList(n) {
  const out = [];
  for (let i = 0; i < n; i++) {
    if (i % 50 === 7) out.push(`youtub${i % 10}.com`);
    else if (i % 97 === 3) out.push(`entry${i}`);
    else out.push(`site-${i}.example${i % 7}.com`);
  }
  return out.join('\n');
}

function installMarks() {
  const marks = { start: null, painted: null };
  window.__vtMarks = marks;
  document.addEventListener(
    'keydown',
    () => {
      marks.start = performance.now();
      marks.painted = null;
      // React commits the typed text synchronously inside the input event; the next frame shows it.
      requestAnimationFrame(() => setTimeout(() => (marks.painted = performance.now()), 0));
    },
    true,
  );
}

const fmt = (n) => n.toFixed(1);
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
try {
  const page = await signedInPage(browser, { origin, admin, initScript: installMarks });
  await page.getByRole('navigation', { name: 'Console pages' }).getByText('Policies', { exact: true }).click();
  const card = page.getByRole('region', { name: 'Website & GitHub filter' });
  const blocked = card.getByLabel('Blocked websites');
  await blocked.waitFor({ timeout: 60_000 });
  const paste = (text) =>
    blocked.evaluate((area, value) => {
      const setter = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set;
      setter.call(area, value);
      area.dispatchEvent(new Event('input', { bubbles: true }));
    }, text);
  await paste(domainList(lines));
  await card.getByText('— missing the ending, e.g. .com').first().waitFor();

  const keys = [];
  const typed = ['\n', 'f', 'a', 'c', 'e', 'b', 'o', 'k', '.', 'c', 'o', 'm', 'Backspace', 'Backspace'];
  for (let run = 0; run < runs; run++) {
    await blocked.focus();
    await blocked.press('Control+End');
    const before = keys.length;
    for (const key of typed) {
      await page.keyboard.press(key === '\n' ? 'Enter' : key);
      await page.waitForFunction(() => (window.__vtMarks?.painted ?? 0) > 0, null, { timeout: 10_000 });
      keys.push(await page.evaluate(() => window.__vtMarks.painted - window.__vtMarks.start));
    }
    console.log(`run ${run + 1}: keystrokes ${keys.slice(before).map(fmt).join(', ')} ms`);
    await paste(domainList(lines));
  }
  console.log(`blocked list: ${lines} lines, ${runs} runs`);
  console.log(
    `keystroke to list re-checked and painted: median ${fmt(median(keys))} ms, worst ${fmt(Math.max(...keys))} ms over ${keys.length} keys (goal < 50 ms)`,
  );
} finally {
  await browser.close();
  child.kill('SIGTERM');
}
