// The official SignalR client against the stand-in's hub: negotiation, token,
// pushed events, automatic reconnection after a dropped link, error completions.
// Run by CTest as `node --test`; VT_DEMO_SERVICE names the executable, VT_REPO_ROOT the checkout.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import { readFileSync } from 'node:fs';
import path from 'node:path';

const repo = process.env.VT_REPO_ROOT;
const executable = process.env.VT_DEMO_SERVICE;
assert.ok(repo && executable, 'VT_REPO_ROOT and VT_DEMO_SERVICE must be set');
const require = createRequire(path.join(repo, 'ui', 'package.json'));
const signalR = require('@microsoft/signalr');

let service;
let base;
const settings = JSON.parse(readFileSync(path.join(repo, 'demo-service', 'settings.json'), 'utf8'));

function startService() {
  return new Promise((resolve, reject) => {
    service = spawn(
      executable,
      ['--port', '0', '--test-control', '--no-simulation', '--settings', path.join(repo, 'demo-service', 'settings.json')],
      { stdio: ['ignore', 'pipe', 'inherit'] },
    );
    let seen = '';
    service.stdout.on('data', (chunk) => {
      seen += chunk.toString();
      const m = /listening on (http:\/\/[^\s]+)/.exec(seen);
      if (m) resolve(m[1]);
    });
    service.on('exit', (code) => reject(new Error(`the stand-in exited with ${code}: ${seen}`)));
  });
}

async function call(method, pathname, body, token) {
  const headers = { 'X-VarnelTeam-Client': 'admin-web (web)' };
  if (body !== undefined) headers['Content-Type'] = 'application/json';
  if (token) headers.Authorization = `Bearer ${token}`;
  const res = await fetch(base + pathname, { method, headers, body: body === undefined ? undefined : JSON.stringify(body) });
  const text = await res.text();
  return { status: res.status, body: text ? JSON.parse(text) : null };
}

async function signIn(role) {
  const account = settings.administrators.find((a) => a.role === role && !a.totpSecret);
  assert.ok(account, `a demo ${role} without two-factor sign-in`);
  const res = await call('POST', '/api/auth/login', { email: account.email, password: account.password });
  assert.equal(res.status, 200, JSON.stringify(res.body));
  assert.equal(typeof res.body.accessToken, 'string');
  return res.body.accessToken;
}

function connection(token, delays = [0, 2000, 10000, 30000]) {
  return new signalR.HubConnectionBuilder()
    .withUrl(`${base}/hubs/monitor`, { accessTokenFactory: () => token })
    .withAutomaticReconnect(delays)
    .configureLogging(signalR.LogLevel.None)
    .build();
}

// Resolves with the next call of a handler registered through `register`.
function next(register) {
  return new Promise((resolve) => register((...args) => resolve(args)));
}

before(async () => {
  base = await startService();
});

after(() => {
  service?.kill('SIGTERM');
});

test('a signed-in administrator connects and receives a pushed VmStatusChanged', { timeout: 30000 }, async () => {
  const token = await signIn('Administrator');
  const conn = connection(token);
  const received = next((h) => conn.on('VmStatusChanged', h));
  await conn.start();
  assert.equal(conn.state, signalR.HubConnectionState.Connected);

  const message = { id: 'vm-0001', status: 'AgentStopped', lastSeenUtc: '2026-03-02T09:00:00.000Z' };
  const push = await call('POST', '/__test/hub/push', { event: 'VmStatusChanged', arguments: [message] });
  assert.equal(push.status, 200);
  assert.equal(push.body.delivered, 1);
  assert.deepEqual(await received, [message]);
  await conn.stop();
});

test('a status change made in the fleet reaches the client with the stored record', { timeout: 30000 }, async () => {
  const token = await signIn('ReadOnlyMonitor');
  const vms = await call('GET', '/api/vms?page=1&pageSize=5', undefined, token);
  assert.equal(vms.status, 200);
  const id = vms.body.items[0].id;
  const conn = connection(token);
  const received = next((h) => conn.on('VmStatusChanged', h));
  await conn.start();
  const change = await call('POST', '/__test/hub/vm-status', { id, status: 'Error' });
  assert.equal(change.status, 200);
  const [msg] = await received;
  assert.equal(msg.id, id);
  assert.equal(msg.status, 'Error');
  assert.match(msg.lastSeenUtc, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
  await conn.stop();
});

test('BreakChanged arrives and the break summary agrees with it', { timeout: 30000 }, async () => {
  const token = await signIn('Administrator');
  const vms = await call('GET', '/api/vms?page=1&pageSize=40', undefined, token);
  const summary = await call('GET', '/api/breaks/summary', undefined, token);
  const busy = new Set(summary.body.filter((e) => e.onBreak).map((e) => e.virtualMachineId));
  const vm = vms.body.items.find((v) => v.employeeName && !busy.has(v.id));
  assert.ok(vm);

  const conn = connection(token);
  const received = next((h) => conn.on('BreakChanged', h));
  await conn.start();
  assert.equal((await call('POST', '/__test/hub/break', { virtualMachineId: vm.id, kind: 'Started', plannedDurationSeconds: 300 })).status, 200);
  const [msg] = await received;
  assert.equal(msg.kind, 'Started');
  assert.equal(msg.virtualMachineId, vm.id);
  assert.equal(msg.who, vm.employeeName);
  assert.equal(msg.plannedDurationSeconds, 300);

  const from = new Date(Date.now() - 3600_000).toISOString();
  const to = new Date(Date.now() + 1000).toISOString();
  const after = await call('GET', `/api/breaks/summary?fromUtc=${encodeURIComponent(from)}&toUtc=${encodeURIComponent(to)}`, undefined, token);
  assert.equal(after.status, 200);
  const entry = after.body.find((e) => e.virtualMachineId === vm.id);
  assert.equal(entry.onBreak, true);
  assert.equal(entry.activeBreakStartedUtc, msg.startedUtc);
  assert.equal(entry.activeBreakPlannedSeconds, 300);
  await conn.stop();
});

test('after the stand-in drops the link the client reconnects by itself and keeps receiving', { timeout: 30000 }, async () => {
  const token = await signIn('Administrator');
  const conn = connection(token);
  await conn.start();
  const firstId = conn.connectionId;
  const reconnecting = next((h) => conn.onreconnecting(h));
  const reconnected = next((h) => conn.onreconnected(h));

  const drop = await call('POST', '/__test/hub/drop', {});
  assert.equal(drop.status, 200);
  assert.ok(drop.body.dropped >= 1);
  await reconnecting;
  await reconnected;
  assert.equal(conn.state, signalR.HubConnectionState.Connected);
  assert.notEqual(conn.connectionId, firstId);

  const received = next((h) => conn.on('VmStatusChanged', h));
  await call('POST', '/__test/hub/push', { event: 'VmStatusChanged', arguments: [{ id: 'x', status: 'Online', lastSeenUtc: null }] });
  assert.deepEqual(await received, [{ id: 'x', status: 'Online', lastSeenUtc: null }]);
  await conn.stop();
});

test('an invocation of a method the hub does not have completes with an error', { timeout: 30000 }, async () => {
  const token = await signIn('Administrator');
  const conn = connection(token);
  await conn.start();
  await assert.rejects(conn.invoke('NoSuchMethod', 'a', 1), (err) => {
    assert.match(err.message, /Failed to invoke 'NoSuchMethod' due to an error on the server\. HubException: Method does not exist\./);
    return true;
  });
  // The connection survives an error completion.
  assert.equal(conn.state, signalR.HubConnectionState.Connected);
  await conn.stop();
});

test('while the hub refuses connections, reconnection fails and the connection closes', { timeout: 30000 }, async () => {
  const token = await signIn('Administrator');
  const conn = connection(token, [0, 100]);
  await conn.start();
  const closed = next((h) => conn.onclose(h));
  assert.equal((await call('POST', '/__test/hub/refuse', { seconds: 60 })).status, 204);
  try {
    await call('POST', '/__test/hub/drop', {});
    await closed;
    assert.equal(conn.state, signalR.HubConnectionState.Disconnected);
  } finally {
    assert.equal((await call('POST', '/__test/hub/refuse', { seconds: 0 })).status, 204);
  }
  const again = connection(token);
  await again.start();
  await again.stop();
});

test('a connection without a valid token does not start', { timeout: 30000 }, async () => {
  for (const token of ['', 'not-a-token']) {
    const conn = connection(token);
    await assert.rejects(conn.start(), /401|Unauthorized|Status code/i);
  }
});
