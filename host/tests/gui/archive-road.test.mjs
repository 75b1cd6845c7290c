// Background saving inside the real app: the stand-in lists recordings and screenshots as
// pending, the signed-in console downloads each one and the host writes it into the
// archive folder; the stand-in then stops listing what was saved. Also with the window
// closed to the tray, with downloads that arrive cut short, and on a disk that is full.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { HostApp, startStandIn, signIn, demoAdministrator, skipWithoutStandIn } from './lib/e2e.mjs';
import { writeSettings, visibleWindows, requestClose, until } from './lib/host.mjs';
import { MediaArchive, sha256, expectedLocation, locationMatches } from './lib/media.mjs';
import { skippedForMissing } from './lib/prerequisites.mjs';

const admin = demoAdministrator;

// A zone ahead of UTC by a non-whole hour moves capture times across midnight and
// hours: the date and time folders must follow the computer's zone, not UTC.
const timeZone = 'Asia/Kathmandu';
const deviceName = 'ROAD-TEST-PC';
// The next pass starts 60 s after a successful one ended (the product's schedule, kept:
// it is the timer of a page in a hidden window that is under test); then it saves a few
// small files.
const nextPassMs = 120000;

const skip = skipWithoutStandIn();
let service;
let media;
before(async () => {
  if (skip) return;
  service = await startStandIn();
  media = new MediaArchive(service.origin);
  await media.signIn(admin.email, admin.password);
});
after(async () => { await service?.stop(); });

function appWithFolder(folder) {
  const app = new HostApp({ env: { TZ: timeZone, COMPUTERNAME: deviceName } });
  writeSettings(app.home, folder);
  return app;
}

// What the folder must hold for these items: where each lands and the SHA-256 of the
// bytes the stand-in serves for it.
async function expectedFiles(items) {
  const expected = [];
  for (const item of items) {
    const bytes = await media.bytesOf(item);
    assert.equal(bytes.length, item.sizeBytes, `the stand-in serves ${item.key} whole`);
    expected.push({ key: item.key, where: expectedLocation(item, timeZone), hash: sha256(bytes) });
  }
  return expected;
}

// SHA-256 of a file, computed again only when its size or time changed.
const hashes = new Map();
function hashOf(file) {
  const { size, mtimeMs, ino } = fs.statSync(file);
  const stamp = `${size}:${mtimeMs}:${ino}`;
  const known = hashes.get(file);
  if (known?.stamp === stamp) return known.hash;
  const hash = sha256(fs.readFileSync(file));
  hashes.set(file, { stamp, hash });
  return hash;
}

// Pairs every expected file with a distinct saved file at a fitting path with its bytes;
// returns the unmatched ones (none once all landed).
function unmatched(folder, expected) {
  const files = listFiles(folder).flatMap((relative) => {
    try {
      return [{ relative, hash: hashOf(path.join(folder, ...relative.split('/'))) }];
    } catch {
      return [];  // a ".part" renamed meanwhile
    }
  });
  const taken = new Set();
  return expected.filter((e) => {
    const found = files.find((f) => !taken.has(f.relative) && f.hash === e.hash && locationMatches(f.relative, e.where));
    if (found) taken.add(found.relative);
    return !found;
  });
}

async function waitForFiles(folder, expected, limitMs) {
  try {
    await until(() => unmatched(folder, expected).length === 0, limitMs, 'the files');
  } catch {
    const missing = unmatched(folder, expected);
    assert.fail(`${missing.length} of ${expected.length} files never landed with the stand-in's bytes, e.g. `
      + `${JSON.stringify(missing[0])}; the folder holds ${JSON.stringify(listFiles(folder).slice(0, 20))}`);
  }
}

const CHECKSUM_LIST = 'SHA256SUMS';

// Every saved file under `folder` (the host's checksum lists aside), relative, "/" separated.
function listFiles(folder, { lists = false } = {}) {
  const out = [];
  const walk = (dir) => {
    for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
      const full = path.join(dir, entry.name);
      if (entry.isDirectory()) walk(full);
      else if (lists === (entry.name === CHECKSUM_LIST)) out.push(path.relative(folder, full).split(path.sep).join('/'));
    }
  };
  if (fs.existsSync(folder)) walk(folder);
  return out.sort();
}

// Every folder that received files proves them with sha256sum alone, and lists exactly them.
function assertProvable(folder) {
  const filesByFolder = new Map();
  for (const relative of listFiles(folder)) {
    const dir = path.posix.dirname(relative);
    filesByFolder.set(dir, [...(filesByFolder.get(dir) ?? []), relative]);
  }
  assert.ok(filesByFolder.size > 0, 'files were saved');
  for (const [dir, files] of filesByFolder) {
    const where = path.join(folder, ...dir.split('/'));
    const listed = fs.readFileSync(path.join(where, CHECKSUM_LIST), 'utf8').trimEnd().split('\n')
      .map((line) => path.posix.join(dir, line.slice(66)));
    assert.deepEqual(listed.sort(), files, `${dir}/${CHECKSUM_LIST} lists exactly the folder's files`);
    execFileSync('sha256sum', ['--strict', '--quiet', '-c', CHECKSUM_LIST], { cwd: where, stdio: 'pipe' });
  }
}

// The element matching `css` whose text content holds `text` (the driver's own text of
// the sidebar's buttons comes back empty), polled until it exists.
async function elementWithText(session, css, text, limitMs = 30000) {
  return until(() => session.execute(
    'return [...document.querySelectorAll(arguments[0])].find((e) => e.textContent.includes(arguments[1])) || null;',
    [css, text]), limitMs, `${css} with "${text}"`);
}

async function openRecordingsPage(session) {
  await session.click(await elementWithText(session, 'nav[aria-label="Console pages"] button', 'Recordings'));
  return session.waitFor('section.vt-save-panel');
}

async function pressSaveNow(session) {
  const button = await elementWithText(session, 'section.vt-save-panel button', 'Save now');
  await until(() => session.execute('return !arguments[0].disabled;', [button]), 60000,
    'Save now to be enabled (no pass in flight)');
  await session.click(button);
}

// Waits for the save panel to show `text`; a failure quotes what it showed instead.
async function panelShows(session, text, limitMs = 60000) {
  const shown = () => session.execute(
    'const p = document.querySelector("section.vt-save-panel"); return p ? p.innerText : "";');
  try {
    await until(async () => (await shown()).includes(text), limitMs, 'the panel text');
  } catch {
    assert.fail(`the save panel never showed "${text}"; it shows: ${await shown()}`);
  }
}

// Hand-made pending items with distinct capture seconds, on the stand-in's first machine.
function handMade(prefix, count, { kind = 'Screenshot', sizeBytes = 4096, base = Date.UTC(2026, 0, 10, 18, 30, 0) } = {}) {
  return Array.from({ length: count }, (_, i) => ({
    kind,
    key: kind === 'Recording' ? `rec/${prefix}${i}` : `shots/2026/${prefix}${i}`,
    capturedUtc: new Date(base + i * 1000).toISOString().replace(/\.\d{3}Z$/, 'Z'),
    sizeBytes,
  }));
}

async function pendingByKey(keys) {
  const pending = await media.pending();
  return pending.filter((item) => keys.includes(item.key));
}

test('inside the app, every pending file lands under its path with the stand-in\'s bytes, and a closed window keeps saving',
  { skip, timeout: 300000 }, async () => {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'vt-road-folder-'));
    const app = appWithFolder(folder);
    try {
      const items = await media.pending();
      assert.ok(items.some((i) => i.kind === 'Recording') && items.some((i) => i.kind === 'Screenshot'),
        'the stand-in lists recordings and screenshots to save');
      const files = await expectedFiles(items);
      const receiptsBefore = (await media.state()).receiptCalls;

      const session = await app.start();
      await signIn(session, admin.email, admin.password);
      await session.waitForText(admin.displayName);

      await waitForFiles(folder, files, 120000);
      await until(async () => (await media.pending()).length === 0, 60000, 'the stand-in to list nothing');
      assert.equal(listFiles(folder).length, files.length, 'one file per item: none replaced another, no ".part" left');
      const state = await media.state();
      assert.ok(state.receiptCalls > receiptsBefore, 'receipts were posted');
      const savedKeys = new Set(state.saved.map((s) => s.key));
      for (const item of items) assert.ok(savedKeys.has(item.key), `${item.key} is receipted`);
      assert.ok(state.saved.every((s) => s.savedDevice === deviceName), 'receipts name this computer');

      // The window manager's close hides the window; the page keeps saving from the tray.
      const [windowId] = await until(async () => {
        const ids = await visibleWindows();
        return ids.length > 0 ? ids : null;
      }, 30000, 'the visible main window');
      await requestClose(windowId);
      await until(async () => (await visibleWindows()).length === 0, 30000, 'the window to hide');
      const late = handMade('late', 3);
      await media.addItems(late);
      const lateItems = await pendingByKey(late.map((i) => i.key));
      assert.equal(lateItems.length, 3);
      const lateFiles = await expectedFiles(lateItems);
      await waitForFiles(folder, lateFiles, nextPassMs);
      await until(async () => (await pendingByKey(late.map((i) => i.key))).length === 0, 60000,
        'the late items to be receipted');
      assert.deepEqual(await visibleWindows(), [], 'the window stays hidden while saving');
      assertProvable(folder);

      // One byte altered in one copy, another copy deleted: the check names exactly those two.
      const saved = listFiles(folder);
      const [altered, deleted] = [saved[0], saved[saved.length - 1]];
      const alteredPath = path.join(folder, ...altered.split('/'));
      const bytes = fs.readFileSync(alteredPath);
      bytes[bytes.length >> 1] ^= 0x20;
      fs.writeFileSync(alteredPath, bytes);
      fs.rmSync(path.join(folder, ...deleted.split('/')));
      const checked = await session.run('() => window.varnelHost.invoke("archive_verify")');
      assert.ok(checked.ok, checked.message);
      assert.deepEqual(checked.value.altered, [altered]);
      assert.deepEqual(checked.value.missing, [deleted]);
      assert.deepEqual(checked.value.unlisted, []);
      assert.equal(checked.value.verified.length, saved.length - 2);
    } finally {
      await app.stop();
      app.remove();
      fs.rmSync(folder, { recursive: true, force: true });
    }
  });

test('a download cut short is neither saved nor receipted, and is saved by the next pass',
  { skip, timeout: 150000 }, async () => {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'vt-road-folder-'));
    await media.replaceItems([]);
    const app = appWithFolder(folder);
    try {
      const session = await app.start();
      await signIn(session, admin.email, admin.password);
      await session.waitForText(admin.displayName);
      await openRecordingsPage(session);

      // Every download ends early (complete as HTTP) until the fault is lifted.
      await media.truncateDownloads(100000, 1000);
      const cut = handMade('cut', 1);
      await media.addItems(cut);
      const [item] = await pendingByKey([cut[0].key]);
      const receiptsBefore = (await media.state()).receiptCalls;

      await pressSaveNow(session);
      assert.ok(item.sizeBytes > 1000, 'the screenshot is larger than what its download keeps');
      await panelShows(session, `A screenshot downloaded incompletely (1000 of ${item.sizeBytes} bytes); it will be retried.`);
      assert.equal((await pendingByKey([item.key])).length, 1, 'the stand-in still lists it');
      assert.equal((await media.state()).receiptCalls, receiptsBefore, 'no receipt was posted');
      assert.deepEqual(listFiles(folder), [], 'nothing was written');

      await media.truncateDownloads(0);
      const whole = await media.bytesOf(item);
      await pressSaveNow(session);
      const retried = [{ key: item.key, where: expectedLocation(item, timeZone), hash: sha256(whole) }];
      await waitForFiles(folder, retried, 60000);
      await until(async () => (await pendingByKey([item.key])).length === 0, 60000, 'the retried item to be receipted');
      assert.equal(listFiles(folder).length, 1, 'only the whole file, no ".part" left');
    } finally {
      await media.truncateDownloads(0).catch(() => {});
      await app.stop();
      app.remove();
      fs.rmSync(folder, { recursive: true, force: true });
    }
  });

// A few MB of tmpfs is far below the host's 2 GiB free-space margin: the first write fails.
function mountSmallDisk(dir) {
  try {
    execFileSync('mount', ['-t', 'tmpfs', '-o', 'size=4m,mode=0700', 'tmpfs', dir], { stdio: 'pipe' });
    return null;
  } catch (error) {
    return `cannot mount a small tmpfs here (${String(error.stderr || error.message).trim()}); the full-disk case needs root`;
  }
}

test('on a full disk the panel shows the host\'s free-space text and nothing is lost',
  { skip, timeout: 150000 }, async (t) => {
    const disk = fs.mkdtempSync(path.join(os.tmpdir(), 'vt-road-disk-'));
    const refused = mountSmallDisk(disk);
    if (refused) fs.rmSync(disk, { recursive: true, force: true });
    if (skippedForMissing(t, refused)) return;
    const app = appWithFolder(disk);
    try {
      const waiting = handMade('full', 4, { sizeBytes: 16384 });
      await media.replaceItems(waiting);
      const before = await media.state();
      assert.equal(before.pending.length, 4);

      const session = await app.start();
      await signIn(session, admin.email, admin.password);
      await session.waitForText(admin.displayName);
      await openRecordingsPage(session);

      const { bavail, bsize } = fs.statfsSync(disk);
      const mb = Math.floor((bavail * bsize) / 1048576);
      await panelShows(session,
        `Could not save a file to this computer: not enough free space in the archive folder (${mb} MB left)`);

      const after = await media.state();
      assert.deepEqual(after.pending.map((i) => i.key).sort(), waiting.map((i) => i.key).sort(),
        'every item is still waiting on the stand-in');
      assert.equal(after.saved.length, 0, 'nothing was receipted');
      assert.equal(after.receiptCalls, before.receiptCalls, 'no receipt was posted');
      assert.deepEqual(listFiles(disk), [], 'nothing was written to the full disk');
    } finally {
      await app.stop();
      app.remove();
      try { execFileSync('umount', [disk], { stdio: 'pipe' }); } catch { /* not mounted */ }
      fs.rmSync(disk, { recursive: true, force: true });
    }
  });
