// Measures command calls with large raw bodies from the page, and prints the figures:
// the transport alone (the probe window answering only the size) and archive_write_file
// of the real host, in MiB/s, with the host process's peak resident memory.
// Run under a display:  xvfb-run -a dbus-run-session -- node host/tests/gui/measure-bridge.mjs [MiB ...]
import fs from 'node:fs';
import path from 'node:path';
import { makeHome, hostBinary, endProcessesOf } from './lib/host.mjs';
import { startDriver, Session } from './lib/webdriver.mjs';

const here = path.dirname(new URL(import.meta.url).pathname);
const probeBinary = process.env.VT_WEBVIEW_PROBE
  ?? path.resolve(here, '../../../build/host/tests/gui/vt_webview_probe');
const sizes = process.argv.slice(2).map(Number).filter((n) => n > 0);
if (sizes.length === 0) sizes.push(1, 64, 256);

function processOf(home, binary) {
  const marker = `XDG_RUNTIME_DIR=${home.runtime}`;
  const real = fs.realpathSync(binary);
  for (const p of fs.readdirSync('/proc').filter((x) => /^\d+$/.test(x))) {
    try {
      if (fs.readlinkSync(`/proc/${p}/exe`) !== real) continue;
      if (fs.readFileSync(`/proc/${p}/environ`, 'utf8').split('\0').includes(marker)) return Number(p);
    } catch { /* gone or not ours */ }
  }
  return null;
}

function peakMiB(pid) {
  const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
  const kib = Number(/VmHWM:\s+(\d+)/.exec(status)?.[1] ?? 0);
  return kib / 1024;
}

async function measure(label, binary, command, headersFor) {
  const home = makeHome('vt-measure-');
  const folder = path.join(home.root, 'archive');
  fs.mkdirSync(folder);
  fs.mkdirSync(path.dirname(home.settingsFile), { recursive: true });
  fs.writeFileSync(home.settingsFile, JSON.stringify({ folder }));
  const driver = await startDriver({ env: home.env });
  try {
    const session = await Session.create(driver, { binary });
    await session.waitForDocument();
    const pid = processOf(home, binary);
    for (const mib of sizes) {
      // The page builds the body before the clock starts; only the call is timed.
      const r = await session.run(`async (n, command, headers) => {
        const body = new Uint8Array(n);
        for (let i = 0; i < n; i += 4096) body[i] = i & 255;
        const start = performance.now();
        const result = await window.varnelHost.invokeRaw(command, body, headers);
        return { ms: performance.now() - start, result };
      }`, mib * 1024 * 1024, command, headersFor(mib));
      if (!r.ok) throw new Error(`${label} ${mib} MiB: ${r.message}`);
      const rate = mib / (r.value.ms / 1000);
      const peak = pid ? peakMiB(pid).toFixed(0) : '?';
      console.log(`${label.padEnd(34)} ${String(mib).padStart(5)} MiB  ${r.value.ms.toFixed(0).padStart(7)} ms  ${rate.toFixed(1).padStart(7)} MiB/s  host peak RSS ${peak} MiB`);
      fs.rmSync(path.join(folder, 'measure'), { recursive: true, force: true });
    }
    await session.delete();
  } finally {
    await driver.stop();
    await endProcessesOf(home);
    home.remove();
  }
}

await measure('transport only (probe, size)', probeBinary, 'size', () => ({}));
await measure('archive_write_file (host)', hostBinary, 'archive_write_file',
  (mib) => ({ 'x-archive-path': `measure%2F${mib}.bin` }));
