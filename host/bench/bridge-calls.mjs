// Times bridge calls alone inside the real app, without the service: a command without a
// body, and archive writes of growing sizes to one path and to new nested paths. Prints
// milliseconds per call; checks nothing. Writes under /tmp/probe/folder.
//   VARNELTEAM_BIN=build/bin/varnelteam VT_WM_CLOSE=build/host/tests/gui/vt_wm_close \
//     xvfb-run -a dbus-run-session -- node host/bench/bridge-calls.mjs
import fs from 'node:fs';
import path from 'node:path';
import { HostApp } from '../tests/gui/lib/e2e.mjs';
import { writeSettings } from '../tests/gui/lib/host.mjs';
const folder = '/tmp/probe/folder';
fs.rmSync(folder, { recursive: true, force: true }); fs.mkdirSync(folder, { recursive: true });
const app = new HostApp();
try {
  writeSettings(app.home, folder);
  const session = await app.start();
  await session.waitForDocument();
  const r = await session.run(`async () => {
    const host = window.varnelHost;
    const out = [];
    const time = async (label, n, fn) => { const t = performance.now(); for (let i = 0; i < n; i++) await fn(i); out.push(label + ': ' + ((performance.now() - t) / n).toFixed(2) + ' ms/call'); };
    await time('archive_get_folder', 50, () => host.invoke('archive_get_folder'));
    for (const kib of [1, 64, 200, 1024, 8192]) {
      const bytes = new Uint8Array(kib * 1024); for (let i = 0; i < bytes.length; i += 4096) bytes[i] = i & 255;
      await time('write ' + kib + ' KiB same path', kib > 1024 ? 5 : 40, () => host.invokeRaw('archive_write_file', bytes, { 'x-archive-path': 'probe%2Fa.bin' }));
      await time('write ' + kib + ' KiB new nested paths', kib > 1024 ? 5 : 40, (i) => host.invokeRaw('archive_write_file', bytes, { 'x-archive-path': encodeURIComponent('p' + kib + '/e' + i + '/2026-12-15/x' + i + '.bin') }));
    }
    return out;
  }`);
  console.log(JSON.stringify(r, null, 1));
} finally { await app.stop(); app.remove(); }
