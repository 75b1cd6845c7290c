#!/usr/bin/env node
// Prints how fast the live session window is against the stand-in's in-process agent, in
// milliseconds, on loopback in Debian's Chromium:
//   - first session after the stand-in starts: from opening the window's address to the first
//     decoded frame (goal at most 600 ms);
//   - warm: the same for windows opened one after another (goal: median at most 150 ms), with the
//     split of the median run;
//   - glass to glass at the default quality: from the wall-clock stamp the agent draws into each
//     frame to that frame's display (goals p50 at most 50 ms, p95 at most 80 ms), with the
//     stand-in's CPU share meanwhile;
//   - remote input: from each pointer move the window receives to the agent receiving it
//     (goal p95 at most 10 ms);
//   - teardown: from closing the window to the stand-in having no session and no viewing
//     connection of it (goal at most 500 ms).
// Starts its own stand-in (40 machines, port 5195) and a UI build made for that origin.
//   node e2e/measure-live-view.mjs [--service PATH] [--port N] [--fleet N] [--runs N] [--seconds N] [--moves N]
//                             [--all-requests]
import { readFileSync } from 'node:fs';
import { chromium } from '@playwright/test';
import { LIVE_VIEW_ARGS } from './chromium-args.mjs';
import { median, onlineMachine, quantile, testControl } from './measure-live-control.mjs';
import { option, startMeasuredStandIn } from './measure-stand-in.mjs';
import { readPictureStamp } from './picture-stamp.mjs';

const { origin, admin, fleet, runs, child } = await startMeasuredStandIn({
  port: 5195,
  runs: 10,
  fleet: 40,
  testControl: true,
});
const control = testControl(origin);
const seconds = Number(option('seconds', '10'));
const moves = Number(option('moves', '200'));
// The split names every request of the window, the page's own files too.
const allRequests = process.argv.includes('--all-requests');

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const fmt = (n) => (n == null || Number.isNaN(n) ? 'n/a' : n.toFixed(1));

const sessions = async () => (await control('GET', 'viewing/sessions')).sessions;
// Hub connections other than the status ones: the windows' viewing connections.
const viewingConnections = async () => {
  const answer = await control('GET', 'hub/connections');
  return answer.connections - answer.statusConnections;
};

/** Processor time the stand-in has used, in seconds (user + system). */
function standInCpuSeconds() {
  const stat = readFileSync(`/proc/${child.pid}/stat`, 'utf8');
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  // utime and stime are fields 14 and 15 of the line, in clock ticks of 1/100 s.
  return (Number(fields[11]) + Number(fields[12])) / 100;
}

// Runs in every page before its own scripts: the wall clock of each step of the live view, the
// first presented frame, on demand the stamp of every presented frame, and pointer moves.
function installLiveMarks(readStamp) {
  // Date.now() is the system clock the agent stamps with; timeOrigin + now() may drift from it.
  let skew = 0;
  for (let i = 0; i < 5; i++) skew += Date.now() - (performance.timeOrigin + performance.now());
  skew /= 5;
  const wall = (t) => performance.timeOrigin + t + skew;
  const marks = {
    skew,
    steps: {},
    firstFrame: null,
    sampling: false,
    samples: [],
    moves: [],
  };
  window.__vtLive = marks;
  const step = (name) => {
    if (marks.steps[name] === undefined) marks.steps[name] = wall(performance.now());
  };

  // The page's calls to the service as it sees them, answers that are refused too, and the
  // cross-window lock its token refresh waits for.
  marks.calls = [];
  const nativeFetch = window.fetch;
  window.fetch = async (input, init) => {
    const where = new URL(typeof input === 'string' ? input : input.url, location.href).pathname;
    const call = { name: `${init?.method ?? 'GET'} ${where}`, start: wall(performance.now()), end: null, status: null };
    marks.calls.push(call);
    const response = await nativeFetch(input, init);
    call.end = wall(performance.now());
    call.status = response.status;
    return response;
  };
  if (navigator.locks) {
    const nativeRequest = navigator.locks.request.bind(navigator.locks);
    navigator.locks.request = (name, ...rest) => {
      const asked = wall(performance.now());
      const work = rest[rest.length - 1];
      rest[rest.length - 1] = (lock) => {
        marks.calls.push({ name: `lock ${name}`, start: asked, end: wall(performance.now()), status: 'held' });
        return work(lock);
      };
      return nativeRequest(name, ...rest);
    };
  }

  const NativeSocket = window.WebSocket;
  window.WebSocket = class extends NativeSocket {
    constructor(...args) {
      super(...args);
      step('hub socket opened');
      this.addEventListener('open', () => step('hub socket open'));
      this.addEventListener('message', (event) => {
        const text = typeof event.data === 'string' ? event.data : '';
        if (text.includes('"target":"Answer"')) step('answer received');
        if (text.includes('"target":"IceCandidate"')) step('first agent candidate');
      });
    }
    send(data) {
      const text = typeof data === 'string' ? data : '';
      if (text.includes('"target":"JoinViewingSession"')) step('join sent');
      if (text.includes('"target":"SendOffer"')) step('offer sent');
      super.send(data);
    }
  };
  const NativePeer = window.RTCPeerConnection;
  window.RTCPeerConnection = class extends NativePeer {
    constructor(...args) {
      step('peer connection asked');
      super(...args);
      step('peer connection made');
      window.__vtPeer = this;
      this.addEventListener('iceconnectionstatechange', () => {
        if (this.iceConnectionState === 'connected') step('ice connected');
      });
      this.addEventListener('connectionstatechange', () => {
        if (this.connectionState === 'connected') step('dtls connected');
      });
      this.addEventListener('track', () => step('first track'));
    }
  };

  const watch = (video) => {
    const onFrame = (now, meta) => {
      if (marks.firstFrame === null) {
        marks.firstFrame = { presented: wall(meta.presentationTime), expected: wall(meta.expectedDisplayTime) };
      }
      if (marks.sampling) {
        const stamp = readStamp(video);
        if (stamp !== null) {
          marks.samples.push({
            stamp,
            presented: wall(meta.presentationTime),
            expected: wall(meta.expectedDisplayTime),
          });
        }
      }
      video.requestVideoFrameCallback(onFrame);
    };
    video.requestVideoFrameCallback(onFrame);
  };
  new MutationObserver((records, observer) => {
    const video = document.querySelector('video.vt-stream__video');
    if (video) {
      step('window drawn');
      observer.disconnect();
      watch(video);
    }
  }).observe(document, { subtree: true, childList: true });
  // The main thread's long tasks, as what may hold the steps back.
  marks.longTasks = [];
  new PerformanceObserver((list) => {
    for (const task of list.getEntries()) marks.longTasks.push({ start: wall(task.startTime), ms: task.duration });
  }).observe({ type: 'longtask', buffered: true });

  window.addEventListener('pointermove', () => marks.moves.push(wall(performance.now())), true);
}

const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: LIVE_VIEW_ARGS });
try {
  await control('POST', 'hub/simulation', { on: false });
  const machine = await onlineMachine(origin, admin);
  const context = await browser.newContext({ viewport: { width: 1440, height: 900 } });
  const issued = await context.request.post(`${origin}/__test/refresh/issue`, { data: { email: admin.email } });
  if (!issued.ok()) throw new Error(`no session for ${admin.email}: ${issued.status()}`);
  await context.addInitScript(() => window.localStorage.setItem('varnelpro.hadSession', '1'));
  await context.addInitScript(`(${installLiveMarks})(${readPictureStamp});`);

  const address =
    `${origin}/?view=stream&vmId=${encodeURIComponent(machine.id)}` +
    `&vmName=${encodeURIComponent(machine.name)}&employee=${encodeURIComponent(machine.employeeName ?? '')}`;

  // Opens the window; answers when its first frame was presented, with the wall-clock marks.
  async function open() {
    const known = new Set((await sessions()).map((s) => s.viewingSessionId));
    const page = await context.newPage();
    const opened = Date.now();
    await page.goto(address);
    await page.waitForFunction(() => window.__vtLive?.firstFrame !== null, null, { timeout: 30_000 });
    const marks = await page.evaluate(() => ({
      ...window.__vtLive,
      samples: [],
      moves: [],
      navigationStart: performance.timeOrigin,
      loaded: performance.getEntriesByType('navigation')[0]?.domContentLoadedEventEnd ?? null,
      resources: performance
        .getEntriesByType('resource')
        .map((e) => ({ name: e.name, start: e.startTime, end: e.responseEnd })),
    }));
    const session = (await sessions()).find((s) => !known.has(s.viewingSessionId));
    return { page, opened, marks, session };
  }

  // Closes the window as its user does; answers how long until the stand-in has let it go.
  async function close({ page, session }) {
    const closed = Date.now();
    await page.close({ runBeforeUnload: true });
    for (;;) {
      const state = (await sessions()).find((s) => s.viewingSessionId === session.viewingSessionId)?.state;
      if ((state === undefined || state === 'ended') && (await viewingConnections()) === 0) break;
      if (Date.now() - closed > 30_000) throw new Error(`the session ${session.viewingSessionId} did not end`);
      await sleep(5);
    }
    return Date.now() - closed;
  }

  const firstFrameAfter = (run) => run.marks.firstFrame.presented - run.opened;

  // First session after the stand-in starts.
  const first = await open();
  const firstMs = firstFrameAfter(first);
  await close(first);

  // Warm: one window after another.
  const warm = [];
  for (let i = 0; i < runs; i++) {
    const run = await open();
    warm.push({ ms: firstFrameAfter(run), run });
    await close(run);
  }
  const warmMs = warm.map((w) => w.ms);
  const medianRun = warm.find((w) => w.ms === median(warmMs)).run;

  // Glass to glass, input and teardown in one more window.
  const live = await open();
  const { page } = live;
  await page.evaluate(() => {
    window.__vtLive.samples = [];
    window.__vtLive.sampling = true;
  });
  // The receiver's share: Chromium's own counters of the picture's stream over the same interval.
  const receiverCounters = () =>
    page.evaluate(async () => {
      const report = await window.__vtPeer.getStats();
      for (const entry of report.values()) {
        if (entry.type === 'inbound-rtp' && entry.kind === 'video') return entry;
      }
      return null;
    });
  const receiverBefore = await receiverCounters();
  const cpuBefore = standInCpuSeconds();
  const sampledFrom = Date.now();
  await sleep(seconds * 1000);
  await page.evaluate(() => (window.__vtLive.sampling = false));
  const cpuShare = (standInCpuSeconds() - cpuBefore) / ((Date.now() - sampledFrom) / 1000);
  const receiverAfter = await receiverCounters();
  const samples = await page.evaluate(() => window.__vtLive.samples);
  const perFrame = (total, count) =>
    ((receiverAfter[total] - receiverBefore[total]) / (receiverAfter[count] - receiverBefore[count])) * 1000;
  // How long after its stamp a frame showed, across the stamp's 32-bit wrap; signed, unlike
  // stampAgeMs, so that clocks out of step would show as a negative age instead of a huge one.
  const age = (stamp, at) => (at % 2 ** 32) - stamp + ((at % 2 ** 32) - stamp < -(2 ** 31) ? 2 ** 32 : 0);
  const glass = samples.map((s) => age(s.stamp, s.expected));
  const toCompositor = samples.map((s) => age(s.stamp, s.presented));
  const agent = await control('GET', `viewing/sessions/${encodeURIComponent(live.session.viewingSessionId)}/agent`);

  const take = page.getByRole('button', { name: 'Take control — send keyboard and mouse to this machine' });
  await take.waitFor();
  await page.waitForFunction(
    (name) => !document.querySelector(`button[aria-label="${name}"]`)?.disabled,
    'Take control — send keyboard and mouse to this machine',
    { timeout: 30_000 },
  );
  // The control bar hides over a still picture; the press goes to the button itself.
  await take.dispatchEvent('click');
  await page.getByText('CONTROL ACTIVE').waitFor();
  const box = await page.locator('video.vt-stream__video').boundingBox();
  await page.mouse.move(box.x + box.width * 0.2, box.y + box.height * 0.2);
  await sleep(200);
  const movedBefore = (
    await control('GET', `viewing/sessions/${encodeURIComponent(live.session.viewingSessionId)}/agent`)
  ).inputEvents.filter((e) => e.type === 'move').length;
  await page.evaluate(() => (window.__vtLive.moves = []));
  await page.mouse.move(box.x + box.width * 0.8, box.y + box.height * 0.8, { steps: moves });
  await sleep(300);
  const pageMoves = await page.evaluate(() => window.__vtLive.moves);
  const agentMoves = (
    await control('GET', `viewing/sessions/${encodeURIComponent(live.session.viewingSessionId)}/agent`)
  ).inputEvents
    .filter((e) => e.type === 'move')
    .slice(movedBefore);
  const paired = Math.min(pageMoves.length, agentMoves.length);
  const input = [];
  for (let i = 0; i < paired; i++) input.push(agentMoves[i].receivedMs - pageMoves[i]);

  const teardownMs = await close(live);

  const load = readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
  console.log(`stand-in: ${fleet} machines; machine ${machine.name}; load average ${load}`);
  console.log(
    `page clock skew (Date.now − timeOrigin−based): ${fmt(first.marks.skew)} ms (corrected for in every figure)`,
  );
  console.log(`first session after start, open to first decoded frame: ${fmt(firstMs)} ms (goal ≤ 600 ms)`);
  console.log(
    `warm sessions, open to first decoded frame: median ${fmt(median(warmMs))} ms, ` +
      `min ${fmt(Math.min(...warmMs))}, max ${fmt(Math.max(...warmMs))} over ${warmMs.length} windows (goal median ≤ 150 ms)`,
  );
  const split = (run, label) => {
    const at = (wallMs) => fmt(wallMs - run.opened);
    const since = (t) => at(run.marks.navigationStart + t);
    const parts = [`navigation start +${at(run.marks.navigationStart)}`, `DOM loaded +${since(run.marks.loaded)}`];
    if (allRequests) {
      for (const file of run.marks.resources) {
        parts.push(`${new URL(file.name).pathname} +${since(file.start)}…+${since(file.end)}`);
      }
    }
    // The service calls as the page made them: the token's refresh, the ticket, the hub's negotiation.
    for (const call of run.marks.calls) {
      const name = call.name.replace(/\/api\/vms\/[^/]+\//, '/api/vms/…/');
      parts.push(`${name} ${call.status} +${at(call.start)}…+${call.end === null ? '?' : at(call.end)}`);
    }
    for (const [name, wallMs] of Object.entries(run.marks.steps).sort((a, b) => a[1] - b[1])) {
      parts.push(`${name} +${at(wallMs)}`);
    }
    parts.push(`first frame +${at(run.marks.firstFrame.presented)}`);
    const tasks = run.marks.longTasks.filter((t) => t.start < run.marks.firstFrame.presented);
    parts.push(`long tasks before it: ${tasks.map((t) => `+${at(t.start)} ${fmt(t.ms)}`).join(', ') || 'none'}`);
    console.log(`  split of the ${label}: ${parts.join(', ')}`);
  };
  split(first, 'first session');
  split(medianRun, 'median warm run');
  console.log(
    `glass to glass at ${agent.width}×${agent.height}@${agent.fps} (stamp to expected display): ` +
      `p50 ${fmt(median(glass))} ms, p95 ${fmt(quantile(glass, 0.95))} ms, max ${fmt(Math.max(...glass))} ms ` +
      `over ${glass.length} frames in ${seconds} s (goals p50 ≤ 50 ms, p95 ≤ 80 ms)`,
  );
  console.log(
    `  stamp to frame handed to the compositor: p50 ${fmt(median(toCompositor))} ms, p95 ${fmt(quantile(toCompositor, 0.95))} ms`,
  );
  console.log(
    `  receiver per frame: jitter buffer ${fmt(perFrame('jitterBufferDelay', 'jitterBufferEmittedCount'))} ms, ` +
      `assembly ${fmt(perFrame('totalAssemblyTime', 'framesAssembledFromMultiplePackets'))} ms, ` +
      `decode ${fmt(perFrame('totalDecodeTime', 'framesDecoded'))} ms, ` +
      `first packet to decoded ${fmt(perFrame('totalProcessingDelay', 'framesDecoded'))} ms; ` +
      `${receiverAfter.framesDecoded - receiverBefore.framesDecoded} frames decoded, ` +
      `${(receiverAfter.framesDropped ?? 0) - (receiverBefore.framesDropped ?? 0)} dropped`,
  );
  console.log(`  stand-in CPU meanwhile: ${fmt(cpuShare * 100)} % of one core`);
  console.log(
    `remote input, pointer move received by the window to the agent: p50 ${fmt(median(input))} ms, ` +
      `p95 ${fmt(quantile(input, 0.95))} ms, max ${fmt(Math.max(...input))} ms ` +
      `(${pageMoves.length} moves in the window, ${agentMoves.length} at the agent) (goal p95 ≤ 10 ms)`,
  );
  console.log(
    `teardown, window closed to no session or viewing connection left: ${fmt(teardownMs)} ms (goal ≤ 500 ms)`,
  );
} finally {
  await browser.close();
  child.kill('SIGTERM');
}
