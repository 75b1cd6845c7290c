#!/usr/bin/env bash
# Measures how long the stand-in's hub takes to deliver 1,000 status events to 50
# connections of the official SignalR client (all 50 must receive all 1,000).
# Prints the figures; not a test. BUILD_DIR picks the build tree (default build).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
service=${VT_DEMO_SERVICE:-$root/${BUILD_DIR:-build}/bin/varnel-demo-service}
if [[ ! -x $service ]]; then
  echo "bench-hub: $service is missing; run make build first" >&2
  exit 1
fi

VT_DEMO_SERVICE=$service VT_REPO_ROOT=$root CONNECTIONS=${CONNECTIONS:-50} EVENTS=${EVENTS:-1000} ROUNDS=${ROUNDS:-5} \
  node --input-type=module - <<'JS'
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import { readFileSync } from 'node:fs';
import path from 'node:path';

const repo = process.env.VT_REPO_ROOT;
const connections = Number(process.env.CONNECTIONS);
const events = Number(process.env.EVENTS);
const rounds = Number(process.env.ROUNDS);
const signalR = createRequire(path.join(repo, 'ui', 'package.json'))('@microsoft/signalr');
const settingsPath = path.join(repo, 'demo-service', 'settings.json');
const settings = JSON.parse(readFileSync(settingsPath, 'utf8'));

const service = spawn(process.env.VT_DEMO_SERVICE,
  ['--port', '0', '--test-control', '--no-simulation', '--settings', settingsPath],
  { stdio: ['ignore', 'pipe', 'inherit'] });
const base = await new Promise((resolve, reject) => {
  let seen = '';
  service.stdout.on('data', (c) => {
    seen += c;
    const m = /listening on (http:\/\/\S+)/.exec(seen);
    if (m) resolve(m[1]);
  });
  service.on('exit', (code) => reject(new Error(`the stand-in exited with ${code}`)));
});

try {
  const post = async (p, body) => {
    const res = await fetch(base + p, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });
    if (!res.ok) throw new Error(`${p}: ${res.status} ${await res.text()}`);
    return res.status === 204 ? null : res.json();
  };
  const account = settings.administrators.find((a) => a.role === 'Administrator' && !a.totpSecret);
  const { accessToken } = await post('/api/auth/login', { email: account.email, password: account.password });

  const counts = new Array(connections).fill(0);
  let waiting = null;
  const check = () => {
    if (waiting && counts.every((n) => n >= waiting.target)) {
      const w = waiting;
      waiting = null;
      w.resolve();
    }
  };
  const hubs = [];
  for (let i = 0; i < connections; ++i) {
    const c = new signalR.HubConnectionBuilder()
      .withUrl(`${base}/hubs/monitor`, { accessTokenFactory: () => accessToken })
      .configureLogging(signalR.LogLevel.None)
      .build();
    c.on('VmStatusChanged', () => { ++counts[i]; check(); });
    await c.start();
    hubs.push(c);
  }
  const deliver = async (n) => {
    counts.fill(0);
    const done = new Promise((resolve) => { waiting = { target: n, resolve }; });
    const t0 = performance.now();
    const r = await post('/__test/hub/burst', { count: n });
    if (r.delivered !== n * connections) throw new Error(`delivered ${r.delivered}, expected ${n * connections}`);
    await done;
    return performance.now() - t0;
  };

  await deliver(50); // warm-up
  const times = [];
  for (let r = 0; r < rounds; ++r) times.push(await deliver(events));
  times.sort((a, b) => a - b);
  const median = times[Math.floor(times.length / 2)];
  const total = events * connections;
  console.log(`hub delivery: ${events} status events to ${connections} SignalR connections (${total} messages, all received)`);
  console.log(`  rounds (ms): ${times.map((t) => t.toFixed(1)).join(', ')}`);
  console.log(`  median ${median.toFixed(1)} ms, best ${times[0].toFixed(1)} ms, ${Math.round(total / (median / 1000))} messages/s at the median`);
  await Promise.all(hubs.map((h) => h.stop()));
} finally {
  service.kill('SIGTERM');
}
JS
