#!/usr/bin/env node
// Prints where the end-to-end suite spends its time, from Playwright's json report: the total,
// each file's total, the slowest tests and the slowest accessibility scans (the "axe scan:" steps
// of the shared scan helper). Checks nothing.
//   node e2e/measure-suite.mjs [report.json]     (default test-results/e2e-report.json, which
//                                                 every `npx playwright test` run writes)
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const file = process.argv[2] ?? path.join(here, '..', 'test-results', 'e2e-report.json');
const report = JSON.parse(readFileSync(file, 'utf8'));
const SCAN = 'axe scan:';

const tests = [];
const scans = [];
function walkSteps(steps, title) {
  for (const step of steps ?? []) {
    if (step.title.startsWith(SCAN)) scans.push({ title, step: step.title, ms: step.duration });
    walkSteps(step.steps, title);
  }
}
// Tests are counted under the test file that declares them, also when a shared table
// (page-states.ts) makes them.
function walk(suite, file, trail) {
  for (const spec of suite.specs ?? []) {
    for (const t of spec.tests) {
      for (const result of t.results) {
        const title = [...trail, spec.title].filter(Boolean).join(' › ');
        tests.push({ file, title, ms: result.duration, status: result.status });
        walkSteps(result.steps, `${file} › ${title}`);
      }
    }
  }
  for (const child of suite.suites ?? []) walk(child, file, [...trail, child.title]);
}
for (const suite of report.suites) walk(suite, suite.file, []);

const s = (ms) => `${(ms / 1000).toFixed(1)} s`;
const byFile = new Map();
for (const t of tests) {
  const entry = byFile.get(t.file) ?? { ms: 0, count: 0, failed: 0 };
  entry.ms += t.ms;
  entry.count += 1;
  if (t.status !== 'passed' && t.status !== 'skipped') entry.failed += 1;
  byFile.set(t.file, entry);
}
console.log(
  `suite: ${s(report.stats.duration)} wall, ${tests.length} tests, ${report.stats.unexpected} failed, ${report.stats.flaky} flaky`,
);
console.log('\nper file (sum of test times):');
for (const [name, e] of [...byFile].sort((a, b) => b[1].ms - a[1].ms)) {
  console.log(
    `  ${s(e.ms).padStart(8)}  ${String(e.count).padStart(3)} tests${e.failed ? ` (${e.failed} failed)` : ''}  ${name}`,
  );
}
console.log('\nslowest tests:');
for (const t of [...tests].sort((a, b) => b.ms - a.ms).slice(0, 10))
  console.log(`  ${s(t.ms).padStart(8)}  ${t.file} › ${t.title}`);
if (scans.length > 0) {
  const total = scans.reduce((sum, x) => sum + x.ms, 0);
  const sorted = [...scans].sort((a, b) => b.ms - a.ms);
  const median = sorted[Math.floor(sorted.length / 2)].ms;
  console.log(
    `\naccessibility scans: ${scans.length}, ${s(total)} in all, median ${s(median)}, slowest ${s(sorted[0].ms)}`,
  );
  for (const x of sorted.slice(0, 10))
    console.log(`  ${s(x.ms).padStart(8)}  ${x.title} (${x.step.slice(SCAN.length).trim()})`);
}
