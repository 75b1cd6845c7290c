#!/usr/bin/env node
// Prints how fast the live window's chat answers on loopback, in milliseconds: from pressing
// Enter in the chat to the scripted employee's reply drawn on screen (goal: median under 30 ms),
// with the split at the administrator's own message shown (the service accepted it), over
// --messages messages after a few unmeasured ones, and the machine's load.
// Starts its own stand-in (40 machines, port 5197) with an echoing employee and a UI build made
// for that origin; Debian's Chromium with the live views' arguments.
//   node e2e/measure-chat.mjs [--service PATH] [--port N] [--messages N]
import { readFileSync } from 'node:fs';
import { cpus } from 'node:os';
import { chromium } from '@playwright/test';
import { LIVE_VIEW_ARGS } from './chromium-args.mjs';
import { onlineMachine, quantile, testControl } from './measure-live-control.mjs';
import { option, startMeasuredStandIn } from './measure-stand-in.mjs';

const { origin, admin, child } = await startMeasuredStandIn({ port: 5197, fleet: 40, testControl: true });
const control = testControl(origin);
const messages = Number(option('messages', '30'));
const WARM_UP = 3;

const fmt = (n) => (n == null || Number.isNaN(n) ? 'n/a' : n.toFixed(1));

// Runs in the page before its own scripts: the press of Enter in the chat, and when each new
// bubble was put into the page and when the frame holding it was drawn.
function installChatMarks() {
  const marks = { press: null, bubbles: [], arrived: [] };
  window.__vtChat = marks;
  // When each of the employee's messages came off the hub socket, before the page handled it.
  const NativeSocket = window.WebSocket;
  window.WebSocket = class extends NativeSocket {
    constructor(...args) {
      super(...args);
      this.addEventListener('message', (event) => {
        if (typeof event.data === 'string' && event.data.includes('"target":"ChatMessage"')) {
          marks.arrived.push(event.timeStamp);
        }
      });
    }
  };
  window.addEventListener(
    'keydown',
    (event) => {
      if (event.key === 'Enter' && event.target?.matches?.('textarea')) marks.press = event.timeStamp;
    },
    true,
  );
  new MutationObserver((records) => {
    for (const record of records) {
      for (const node of record.addedNodes) {
        if (!(node instanceof Element) || !node.classList.contains('vt-chat__message')) continue;
        const entry = {
          from: node.classList.contains('vt-chat__message--operator') ? 'operator' : 'employee',
          added: performance.now(),
          drawn: null,
        };
        marks.bubbles.push(entry);
        // The frame that holds the bubble: the task right after its animation frame has painted.
        requestAnimationFrame(() => {
          const channel = new MessageChannel();
          channel.port1.onmessage = () => (entry.drawn = performance.now());
          channel.port2.postMessage(null);
        });
      }
    }
  }).observe(document, { subtree: true, childList: true });
}

const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: LIVE_VIEW_ARGS });
try {
  await control('POST', 'hub/simulation', { on: false });
  const machine = await onlineMachine(origin, admin);
  await control('POST', `viewing/vms/${encodeURIComponent(machine.id)}/permissions`, { twoWayChat: true });
  await control('POST', 'viewing/employee', { chat: 'echo', replyDelayMs: 0 });
  const context = await browser.newContext({ viewport: { width: 1440, height: 900 } });
  const issued = await context.request.post(`${origin}/__test/refresh/issue`, { data: { email: admin.email } });
  if (!issued.ok()) throw new Error(`no session for ${admin.email}: ${issued.status()}`);
  await context.addInitScript(() => window.localStorage.setItem('varnelpro.hadSession', '1'));
  await context.addInitScript(`(${installChatMarks})();`);
  const page = await context.newPage();
  await page.goto(
    `${origin}/?view=stream&vmId=${encodeURIComponent(machine.id)}` +
      `&vmName=${encodeURIComponent(machine.name)}&employee=${encodeURIComponent(machine.employeeName ?? '')}`,
  );
  await page.getByRole('button', { name: /^Open chat/ }).click();
  const input = page.getByRole('textbox', { name: 'Message to employee' });
  await input.waitFor();
  await page.waitForFunction(() => !document.querySelector('textarea')?.disabled, null, { timeout: 30_000 });

  const toReply = [];
  const toOwn = [];
  const overSocket = [];
  const inPage = [];
  for (let i = 0; i < WARM_UP + messages; i++) {
    const before = await page.evaluate(() => window.__vtChat.bubbles.length);
    await input.fill(`Message ${i + 1}: please save your work.`);
    await input.press('Enter');
    await page.waitForFunction(
      (count) => {
        const bubbles = window.__vtChat.bubbles.slice(count);
        return bubbles.some((b) => b.from === 'employee' && b.drawn !== null) && bubbles.every((b) => b.drawn !== null);
      },
      before,
      { timeout: 10_000 },
    );
    const { press, fresh, arrived } = await page.evaluate(
      (count) => ({
        press: window.__vtChat.press,
        fresh: window.__vtChat.bubbles.slice(count),
        arrived: window.__vtChat.arrived.at(-1),
      }),
      before,
    );
    if (i < WARM_UP) continue;
    const reply = fresh.find((b) => b.from === 'employee');
    toReply.push(reply.drawn - press);
    overSocket.push(arrived - press);
    inPage.push(reply.drawn - arrived);
    const own = fresh.find((b) => b.from === 'operator');
    if (own) toOwn.push(own.drawn - press);
  }

  const load = readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
  console.log(`stand-in: machine ${machine.name}, echoing employee; load average ${load} on ${cpus().length} cores`);
  console.log(
    `chat, Enter pressed to the employee's reply drawn: median ${fmt(quantile(toReply, 0.5))} ms, ` +
      `p95 ${fmt(quantile(toReply, 0.95))} ms, max ${fmt(Math.max(...toReply))} ms over ${toReply.length} messages ` +
      `(goal median < 30 ms)`,
  );
  console.log(
    `  Enter pressed to the administrator's own message drawn (the service accepted it): ` +
      `median ${fmt(quantile(toOwn, 0.5))} ms, p95 ${fmt(quantile(toOwn, 0.95))} ms`,
  );
  console.log(
    `  split of the reply: Enter pressed to the reply off the hub socket median ${fmt(quantile(overSocket, 0.5))} ms ` +
      `(p95 ${fmt(quantile(overSocket, 0.95))}), off the socket to drawn median ${fmt(quantile(inPage, 0.5))} ms ` +
      `(p95 ${fmt(quantile(inPage, 0.95))})`,
  );
} finally {
  await browser.close();
  child.kill('SIGTERM');
}
