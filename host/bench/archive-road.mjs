// Measures the whole saving road inside the real app on loopback: the stand-in lists the
// files, the signed-in console asks the host to save each one, the host downloads it from
// the service while writing and hashing it, syncs it and lists its digest, and receipts go
// back in batches. Prints files per
// second for many small screenshots and MB per second for large recordings, and where
// the time went (from the page's resource timing). Checks nothing.
//
//   xvfb-run -a dbus-run-session -- node host/bench/archive-road.mjs FOLDER
//   env: VARNELTEAM_BIN, VT_DEMO_SERVICE, VT_E2E_ORIGIN (the origin the UI was built for),
//        ROAD_SCREENSHOTS (500), ROAD_SCREENSHOT_KIB (200), ROAD_RECORDINGS (10), ROAD_RECORDING_MIB (50)
import fs from 'node:fs';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { HostApp, startStandIn, signIn } from '../tests/gui/lib/e2e.mjs';
import { writeSettings, until } from '../tests/gui/lib/host.mjs';
import { MediaArchive } from '../tests/gui/lib/media.mjs';

const repo = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const folder = path.resolve(process.argv[2] ?? path.join(repo, 'build', 'bench-archive-road'));
const screenshots = Number(process.env.ROAD_SCREENSHOTS ?? 500);
const screenshotBytes = Number(process.env.ROAD_SCREENSHOT_KIB ?? 200) * 1024;
const recordings = Number(process.env.ROAD_RECORDINGS ?? 10);
const recordingBytes = Number(process.env.ROAD_RECORDING_MIB ?? 50) * 1024 * 1024;

const settings = JSON.parse(fs.readFileSync(path.join(repo, 'demo-service', 'settings.json'), 'utf8'));
const admin = settings.administrators.find((a) => a.role === 'SuperAdministrator' && !a.totpSecret
  && (a.status === undefined || a.status === 'Active'));

const panel = 'section.vt-save-panel';

async function idle(session) {
  await until(async () => session.execute(
    `const b = [...document.querySelectorAll('${panel} button')].find((x) => x.textContent.includes('Save now'));
     return !!b && !b.disabled;`), 600000, 'no pass in flight');
}

// The host process of this run (the web view's processes are WebKit's), by its executable.
function hostPids() {
  const binary = fs.realpathSync(process.env.VARNELTEAM_BIN ?? path.join(repo, 'build/bin/varnelteam'));
  return fs.readdirSync('/proc').filter((p) => /^\d+$/.test(p)).filter((p) => {
    try { return fs.readlinkSync(`/proc/${p}/exe`) === binary; } catch { return false; }
  });
}

function rssKib(pid) {
  try {
    const line = fs.readFileSync(`/proc/${pid}/status`, 'utf8').split('\n').find((l) => l.startsWith('VmRSS:'));
    return line ? Number(line.split(/\s+/)[1]) : 0;
  } catch { return 0; }
}

// Samples the host's resident memory every 100 ms while `work` runs.
async function withPeakRss(work) {
  const pids = hostPids();
  const before = pids.reduce((s, p) => s + rssKib(p), 0);
  let peak = before;
  const every = setInterval(() => { peak = Math.max(peak, pids.reduce((s, p) => s + rssKib(p), 0)); }, 100);
  try {
    const result = await work();
    return { result, beforeKib: before, peakKib: peak };
  } finally {
    clearInterval(every);
  }
}

// Runs one pass over what the stand-in lists and returns the figures.
async function road(session, media, label, set) {
  const made = await media.control('POST', '/__test/media/set', set);
  const files = made.screenshots + made.recordings;
  await idle(session);
  await session.execute(`performance.setResourceTimingBufferSize(100000); performance.clearResourceTimings();`);
  const start = performance.now();
  await session.execute(
    `[...document.querySelectorAll('${panel} button')].find((x) => x.textContent.includes('Save now')).click();`);
  await until(async () => (await media.state()).pending.length === 0, 3600000, `${label} saved`);
  const seconds = (performance.now() - start) / 1000;
  const entries = await session.execute(`return performance.getEntriesByType('resource').map((e) => ({
    name: e.name, start: e.startTime, duration: e.duration, size: e.transferSize }));`);
  await idle(session);
  const sum = (test) => entries.filter((e) => test(e.name)).reduce((s, e) => s + e.duration, 0) / 1000;
  const downloads = sum((n) => /\/api\/(recordings\/[^/]+\/content|activity\/screenshots\/)/.test(n));
  const receipts = sum((n) => n.includes('/api/media-archive/receipts'));
  const listing = sum((n) => n.includes('/api/media-archive/pending'));
  const bridge = sum((n) => n.startsWith('vt-ipc:'));
  const bridgeSeen = entries.some((e) => e.name.startsWith('vt-ipc:'));
  return { label, files, bytes: made.totalBytes, seconds, downloads, receipts, listing, bridge, bridgeSeen };
}

function report(r, hostWrite) {
  const mb = r.bytes / 1e6;
  console.log(`--- ${r.label}: ${r.files} files, ${mb.toFixed(1)} MB in ${r.seconds.toFixed(1)} s`);
  console.log(`road: ${(r.files / r.seconds).toFixed(1)} files/s, ${(mb / r.seconds).toFixed(1)} MB/s, ${(r.bytes / 1048576 / r.seconds).toFixed(1)} MiB/s`);
  const part = (name, s) => console.log(`  ${name.padEnd(50)} ${s.toFixed(2).padStart(8)} s  ${(100 * s / r.seconds).toFixed(0).padStart(3)} %`);
  if (r.downloads > 0) part('downloads fetched by the page', r.downloads);
  part('listing the pending files', r.listing);
  part('receipts', r.receipts);
  if (r.bridgeSeen) part('bridge calls (transfer + host write + hash)', r.bridge);
  const writeSeconds = hostWrite ? r.files / hostWrite.filesPerSecond : null;
  if (writeSeconds !== null) part('host write + fsync + read-back hash (bench rate)', writeSeconds);
  const rest = r.seconds - r.downloads - r.listing - r.receipts - (writeSeconds ?? 0);
  // WebKit leaves custom-scheme calls out of resource timing, and the host's own download
  // is not the page's: both are in what remains.
  part('host download beyond the write, bridge and page work (the rest)', rest);
  return { filesPerSecond: r.files / r.seconds, mbPerSecond: mb / r.seconds };
}

const hostRates = JSON.parse(process.env.ROAD_HOST_RATES ?? '{}');

fs.rmSync(folder, { recursive: true, force: true });
fs.mkdirSync(folder, { recursive: true });
const service = await startStandIn();
const media = new MediaArchive(service.origin);
const app = new HostApp();
try {
  await media.signIn(admin.email, admin.password);
  await media.replaceItems([]);
  writeSettings(app.home, folder);
  const session = await app.start();
  await signIn(session, admin.email, admin.password);
  await session.waitForText(admin.displayName);
  await session.click(await until(() => session.execute(
    `return [...document.querySelectorAll('nav[aria-label="Console pages"] button')]
       .find((e) => e.textContent.includes('Recordings')) || null;`), 30000, 'the Recordings page'));
  await session.waitFor(panel);
  await sleep(500);

  const small = await road(session, media, `${screenshots} screenshots of ${screenshotBytes / 1024} KiB`,
    { screenshots, screenshotBytes, recordings: 0 });
  fs.rmSync(folder, { recursive: true, force: true });
  const { result: large, beforeKib, peakKib } = await withPeakRss(() => road(session, media,
    `${recordings} recordings of ${recordingBytes / 1048576} MiB`, { screenshots: 0, recordings, recordingBytes }));

  const s = report(small, hostRates.small);
  const l = report(large, hostRates.large);
  console.log('=== summary');
  console.log(`host process memory while saving the recordings: ${(beforeKib / 1024).toFixed(1)} MiB before, `
    + `${(peakKib / 1024).toFixed(1)} MiB at the peak (+${((peakKib - beforeKib) / 1024).toFixed(1)} MiB; goal < 64 MiB above idle)`);
  if (hostRates.small) {
    const ratio = s.filesPerSecond / hostRates.small.filesPerSecond;
    console.log(`screenshots: road ${s.filesPerSecond.toFixed(1)} files/s, host write alone ${hostRates.small.filesPerSecond.toFixed(1)} files/s, ratio ${ratio.toFixed(3)} (goal >= 0.25: ${ratio >= 0.25 ? 'met' : 'not met'})`);
  }
  if (hostRates.large) {
    const ratio = l.mbPerSecond / hostRates.large.mbPerSecond;
    console.log(`recordings:  road ${(l.mbPerSecond / 1.048576).toFixed(1)} MiB/s, host write alone ${(hostRates.large.mbPerSecond / 1.048576).toFixed(1)} MiB/s, ratio ${ratio.toFixed(3)} (goal >= 0.5: ${ratio >= 0.5 ? 'met' : 'not met'})`);
  }
} finally {
  await app.stop();
  app.remove();
  await service.stop();
  fs.rmSync(folder, { recursive: true, force: true });
}
