// Prints how long a live view's chat message takes from the console's send to the
// scripted employee's reply on the console's viewing connection, against a stand-in
// on loopback, and counts the replies that came in the same WebSocket message as
// their completion or before it (the console would show such a reply before the
// message it answers). Speaks the hub's JSON protocol itself to see message bounds.
// Usage: node demo-service/bench/chat-round-trip.mjs [stand-in executable] [messages]
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const executable = process.argv[2] ?? path.join(repo, 'build', 'bin', 'varnel-demo-service');
const count = Number(process.argv[3] ?? 200);
const require = createRequire(path.join(repo, 'ui', 'package.json'));
const WebSocket = require('ws');
const RS = '\x1e';
const settingsFile = path.join(repo, 'demo-service', 'settings.json');
const settings = JSON.parse(readFileSync(settingsFile, 'utf8'));

function start() {
  const child = spawn(executable, ['--port', '0', '--test-control', '--no-simulation', '--settings', settingsFile], {
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  return new Promise((resolve, reject) => {
    let seen = '';
    child.stdout.on('data', (chunk) => {
      seen += chunk.toString();
      const m = /listening on (http:\/\/[^\s]+)/.exec(seen);
      if (m) resolve({ child, base: m[1] });
    });
    child.on('exit', (code) => reject(new Error(`the stand-in exited with ${code}: ${seen}`)));
  });
}

async function call(base, method, pathname, body, token) {
  const headers = { 'X-VarnelTeam-Client': 'admin-web (web)' };
  if (body !== undefined) headers['Content-Type'] = 'application/json';
  if (token) headers.Authorization = `Bearer ${token}`;
  const res = await fetch(base + pathname, { method, headers, body: body === undefined ? undefined : JSON.stringify(body) });
  const text = await res.text();
  if (!res.ok) throw new Error(`${method} ${pathname}: ${res.status} ${text}`);
  return text ? JSON.parse(text) : null;
}

const percentile = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];

const { child, base } = await start();
try {
  const admin = settings.administrators.find((a) => a.role === 'Administrator' && !a.totpSecret);
  const { accessToken } = await call(base, 'POST', '/api/auth/login', { email: admin.email, password: admin.password });
  const listed = await call(base, 'GET', '/api/vms', undefined, accessToken);
  const machines = Array.isArray(listed) ? listed : (listed.items ?? listed.vms);
  const vm = machines[0];
  await call(base, 'POST', '/__test/hub/vm-status', { id: vm.id, status: 'Online' });
  const ticket = await call(base, 'POST', `/api/vms/${vm.id}/stream-ticket`, {}, accessToken);

  const { connectionToken } = await call(base, 'POST', '/hubs/monitor/negotiate?negotiateVersion=1', undefined, accessToken);
  const url = `${base.replace(/^http/, 'ws')}/hubs/monitor?id=${connectionToken}&access_token=${accessToken}`;
  const ws = new WebSocket(url);
  let message = 0;
  const listeners = [];
  ws.on('message', (data) => {
    message++;
    for (const record of data.toString().split(RS).filter(Boolean)) {
      const m = JSON.parse(record);
      for (const l of [...listeners]) l(m, message);
    }
  });
  await new Promise((resolve, reject) => {
    ws.once('open', resolve);
    ws.once('error', reject);
  });
  const wait = (match) =>
    new Promise((resolve) => {
      const l = (m, at) => {
        if (!match(m)) return;
        listeners.splice(listeners.indexOf(l), 1);
        resolve({ m, at, t: performance.now() });
      };
      listeners.push(l);
    });
  let ids = 0;
  const invoke = (target, ...args) => {
    const invocationId = String(++ids);
    ws.send(JSON.stringify({ type: 1, invocationId, target, arguments: args }) + RS);
    return wait((m) => m.type === 3 && m.invocationId === invocationId);
  };
  const handshake = wait((m) => Object.keys(m).length === 0 || m.error !== undefined);
  ws.send(JSON.stringify({ protocol: 'json', version: 1 }) + RS);
  await handshake;
  const joined = await invoke('JoinViewingSession', ticket.viewingSessionId, ticket.token);
  if (joined.m.error) throw new Error(joined.m.error);

  const times = [];
  let early = 0;
  for (let i = 0; i < count; i++) {
    const reply = wait((m) => m.type === 1 && m.target === 'ChatMessage');
    const t0 = performance.now();
    const done = await invoke('SendChatToAgent', ticket.viewingSessionId, `message ${i}`);
    if (done.m.error) throw new Error(done.m.error);
    const r = await reply;
    times.push(r.t - t0);
    if (r.at <= done.at) early++;
    if (r.m.arguments[0] !== `Received: message ${i}`) throw new Error(`unexpected reply ${JSON.stringify(r.m)}`);
  }
  ws.close();
  await call(base, 'POST', `/api/viewing-sessions/${ticket.viewingSessionId}/stop`, { reason: 'Closed' }, accessToken);

  times.sort((a, b) => a - b);
  console.log(`chat send -> reply on the viewing connection, ${count} messages over loopback (WebSockets):`);
  console.log(`  median ${percentile(times, 50).toFixed(2)} ms, p95 ${percentile(times, 95).toFixed(2)} ms, max ${times.at(-1).toFixed(2)} ms`);
  console.log(`  replies in the same WebSocket message as their completion or before it: ${early}`);
} finally {
  child.kill('SIGTERM');
}
