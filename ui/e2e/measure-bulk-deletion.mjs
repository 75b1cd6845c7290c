#!/usr/bin/env node
// Prints how a 10,000-item bulk deletion runs as a background job:
//   - finish: from the confirmed bulk deletion to the job's "Completed", as the service reports it
//     (its state read every 50 ms) and as a page following it sees it (asked at once, then every
//     2,000 ms, as the console's job follower does);
//   - the longest gap between progress changes, on both clocks: every answer the page gets while
//     the job runs should show more items processed than the one before.
// Starts its own stand-in service (with test control) on a port of its own. Goals: finished within
// 30 s; progress seen at least every 2 s.
//   node e2e/measure-bulk-deletion.mjs [--service PATH] [--port N] [--items N] [--runs N]
import { option, startMeasuredStandIn } from './measure-stand-in.mjs';

const items = Number(option('items', '10000'));
const { origin, admin, runs, child } = await startMeasuredStandIn({
  port: 5196,
  runs: 3,
  fleet: 40,
  testControl: true,
});
const PAGE_POLL_MS = 2_000;
const SERVICE_POLL_MS = 50;

async function call(path, { method = 'GET', body, token } = {}) {
  const response = await fetch(origin + path, {
    method,
    headers: {
      'Content-Type': 'application/json',
      'X-VarnelTeam-Client': 'measure',
      ...(token ? { Authorization: `Bearer ${token}` } : {}),
    },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await response.text();
  if (!response.ok) throw new Error(`${method} ${path}: ${response.status} ${text}`);
  return text === '' ? null : JSON.parse(text);
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/** Follows the job every `everyMs` from `start`: when it ended and the longest gap between changes of its progress. */
async function follow(jobId, token, everyMs, start) {
  let lastProcessed = -1;
  let lastChange = start;
  let longestGap = 0;
  for (;;) {
    const asked = performance.now();
    const job = await call(`/api/data-retention/jobs/${jobId}`, { token });
    const now = performance.now();
    if (job.processedItems !== lastProcessed) {
      longestGap = Math.max(longestGap, now - lastChange);
      lastChange = now;
      lastProcessed = job.processedItems;
    }
    if (job.status === 'Completed' || job.status === 'Failed') {
      return { status: job.status, finished: now - start, longestGap, processed: job.processedItems };
    }
    await sleep(Math.max(0, everyMs - (performance.now() - asked)));
  }
}

const fmt = (ms) => (ms / 1000).toFixed(2);
const results = [];
try {
  const { accessToken: token } = await call('/api/auth/login', {
    method: 'POST',
    body: { email: admin.email, password: admin.password, totpCode: null },
  });
  for (let run = 0; run < runs; run++) {
    await call('/__test/reset', { method: 'POST', body: {} });
    const { vmId } = await call('/__test/retention/aged-items', {
      method: 'POST',
      body: { kind: 'Screenshot', count: items, hoursOld: 1 },
    });
    const scope = { vmId, scope: 'all screenshots for the measured employee' };
    const preview = await call('/api/screenshots/delete-preview', { method: 'POST', body: scope, token });
    const start = performance.now();
    const answer = await call('/api/screenshots/bulk-delete', {
      method: 'POST',
      body: { ...scope, asOfUtc: preview.asOfUtc, expectedCount: preview.count },
      token,
    });
    if (answer.outcome !== 'Queued') throw new Error(`expected a background job, got ${JSON.stringify(answer)}`);
    const [service, page] = await Promise.all([
      follow(answer.jobId, token, SERVICE_POLL_MS, start),
      follow(answer.jobId, token, PAGE_POLL_MS, start),
    ]);
    if (service.status !== 'Completed') throw new Error(`the job ended ${service.status}`);
    results.push({ count: preview.count, service, page });
    console.log(
      `run ${run + 1}: ${preview.count} items; finished after ${fmt(service.finished)} s (page saw it after ${fmt(page.finished)} s); ` +
        `longest gap between progress changes ${fmt(service.longestGap)} s (service), ${fmt(page.longestGap)} s (page)`,
    );
  }
  const worst = (pick) => Math.max(...results.map(pick));
  console.log(
    `bulk deletion of ${results[0].count} items, worst of ${runs}: finished ${fmt(worst((r) => r.service.finished))} s ` +
      `(goal 30 s), page saw the end after ${fmt(worst((r) => r.page.finished))} s, longest gap between progress ` +
      `updates seen by the page ${fmt(worst((r) => r.page.longestGap))} s (goal 2 s at its 2 s cadence; ` +
      `service side ${fmt(worst((r) => r.service.longestGap))} s)`,
  );
} finally {
  child.kill('SIGTERM');
}
