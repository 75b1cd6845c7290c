// Host commands called from the page's JavaScript through the real bridge of the real
// host, driven by WebKitWebDriver.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { makeHome, writeSettings, startUnderDriver, hostBinary, until } from './lib/host.mjs';

const run = promisify(execFile);

// The same bytes in the page and here: a xorshift32 stream from a seed.
const FILL = `(n, seed) => {
  const out = new Uint8Array(n);
  let x = seed >>> 0 || 1;
  for (let i = 0; i < n; i++) {
    x ^= x << 13; x >>>= 0; x ^= x >>> 17; x ^= x << 5; x >>>= 0;
    out[i] = x & 255;
  }
  return out;
}`;
const fill = eval(FILL); // eslint-disable-line no-eval
const sha256 = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex');

const invoke = (s, command, args) => s.run(`async (c, a) => window.varnelHost.invoke(c, a ?? undefined)`, command, args ?? null);
const invokeRaw = (s, command, header, size, seed) => s.run(
  `async (c, h, n, seed) => window.varnelHost.invokeRaw(c, (${FILL})(n, seed), h)`, command, header, size, seed);

describe('the page inside the host', () => {
  let host;
  let h;
  before(async () => {
    h = makeHome();
    host = await startUnderDriver(h);
  });
  after(async () => {
    await host?.stop();
    h.remove();
  });

  test('finds window.varnelHost with invoke and invokeRaw, fixed in place', async () => {
    const r = await host.session.run(`async () => ({
      type: typeof window.varnelHost,
      invoke: typeof window.varnelHost.invoke,
      invokeRaw: typeof window.varnelHost.invokeRaw,
      frozen: Object.isFrozen(window.varnelHost),
      replaced: (() => { try { window.varnelHost = null; } catch (_) {} return window.varnelHost !== null; })(),
    })`);
    assert.deepEqual(r, { ok: true, value: { type: 'object', invoke: 'function', invokeRaw: 'function', frozen: true, replaced: true } });
  });

  test('is a secure context with crypto.subtle and Web Locks', async () => {
    const r = await host.session.run(`async () => {
      const digest = await crypto.subtle.digest('SHA-256', new TextEncoder().encode('abc'));
      const hex = [...new Uint8Array(digest)].map((b) => b.toString(16).padStart(2, '0')).join('');
      const locked = await navigator.locks.request('vt-test', async () => 'held');
      return { secure: window.isSecureContext, origin: location.origin, hex, locked };
    }`);
    assert.deepEqual(r.value, {
      secure: true,
      origin: 'varnelteam://localhost',
      hex: 'ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad',
      locked: 'held',
    });
  });

  test('every path of the own origin that names no asset answers the page document', async () => {
    const r = await host.session.run(`async () => {
      const get = async (p) => { const res = await fetch(p); return { status: res.status, type: res.headers.get('content-type'), csp: res.headers.get('content-security-policy'), text: await res.text() }; };
      const index = await get('/index.html');
      const others = await Promise.all(['/employee', '/some/deep/path', '/'].map(get));
      return { index, same: others.map((o) => o.status === 200 && o.text === index.text && o.type === index.type) };
    }`);
    assert.equal(r.value.index.status, 200);
    assert.match(r.value.index.type, /^text\/html/);
    assert.match(r.value.index.csp, /connect-src[^;]*vt-ipc:\/\/localhost/);
    assert.deepEqual(r.value.same, [true, true, true]);
  });

  test('loading "/employee" shows the page document with the bridge', async () => {
    const { session } = host;
    const indexTitle = await session.title();
    await session.navigate('varnelteam://localhost/employee');
    await session.waitForDocument();
    const r = await session.run(`async () => ({ path: location.pathname, host: typeof window.varnelHost, scripts: document.scripts.length })`);
    assert.equal(r.value.path, '/employee');
    assert.equal(r.value.host, 'object');
    assert.equal(await session.title(), indexTitle);
    await session.navigate('varnelteam://localhost/index.html');
    await session.waitForDocument();
  });

  test('a page of another origin gets no bridge and cannot call commands', async () => {
    const { session } = host;
    await session.navigate('data:text/html,<title>other</title><p>other</p>');
    await session.waitForDocument();
    const r = await session.run(`async () => {
      let status = 'no answer';
      try {
        const res = await fetch('vt-ipc://localhost/device_name', { method: 'POST', body: '{}' });
        status = res.status;
      } catch (_) { status = 'refused'; }
      return { host: typeof window.varnelHost, status };
    }`);
    assert.equal(r.value.host, 'undefined');
    assert.notEqual(r.value.status, 200);
    await session.navigate('varnelteam://localhost/index.html');
    await session.waitForDocument();
  });
});

describe('host commands through the bridge', () => {
  let host;
  let h;
  let folder;
  before(async () => {
    h = makeHome();
    h.env.COMPUTERNAME = 'GUI-TEST-PC';
    folder = path.join(h.root, 'archive', 'nested');
    host = await startUnderDriver(h);
  });
  after(async () => {
    await host?.stop();
    h.remove();
  });

  test('device_name answers COMPUTERNAME', async () => {
    assert.deepEqual(await invoke(host.session, 'device_name'), { ok: true, value: 'GUI-TEST-PC' });
  });

  test('without a folder: none is reported, and free space and writes are refused', async () => {
    const s = host.session;
    assert.deepEqual(await invoke(s, 'archive_get_folder'), { ok: true, value: null });
    const space = await invoke(s, 'archive_free_space');
    assert.equal(space.message, 'no archive folder chosen');
    const write = await invokeRaw(s, 'archive_write_file', { 'x-archive-path': 'a.bin' }, 10, 1);
    assert.equal(write.message, 'no archive folder chosen');
  });

  test('archive_set_folder accepts a full path, creates it and remembers it', async () => {
    const s = host.session;
    assert.deepEqual(await invoke(s, 'archive_set_folder', { folder }), { ok: true, value: folder });
    assert.ok(fs.statSync(folder).isDirectory());
    assert.equal(fs.readFileSync(h.settingsFile, 'utf8'), `{\n  "folder": ${JSON.stringify(folder)}\n}`);
    assert.deepEqual(await invoke(s, 'archive_get_folder'), { ok: true, value: folder });
  });

  test('archive_free_space answers the free bytes of the folder\'s volume', async () => {
    const r = await invoke(host.session, 'archive_free_space');
    assert.equal(r.ok, true);
    const st = fs.statfsSync(folder);
    const expected = st.bavail * st.bsize;
    assert.ok(Math.abs(r.value - expected) < 256 * 1024 * 1024, `${r.value} vs ${expected}`);
  });

  test('archive_write_file stores a raw body of several MiB exactly and returns its hash', async () => {
    const size = 6 * 1024 * 1024 + 123;
    const r = await invokeRaw(host.session, 'archive_write_file',
      { 'x-archive-path': encodeURIComponent('Ann Lee/PC-7/2026-12-15/Recordings/10-00-00 rec.webm') }, size, 7);
    assert.equal(r.ok, true, r.message);
    const bytes = fill(size, 7);
    const target = path.join(folder, 'Ann Lee', 'PC-7', '2026-12-15', 'Recordings', '10-00-00 rec.webm');
    assert.deepEqual(r.value, { size, sha256: sha256(bytes), path: target });
    assert.equal(sha256(fs.readFileSync(target)), sha256(bytes));
    assert.equal(fs.existsSync(`${target}.part`), false);
  });

  test('writing the same path twice replaces the file and describes the second', async () => {
    const header = { 'x-archive-path': 'twice%2Fsame.bin' };
    await invokeRaw(host.session, 'archive_write_file', header, 5000, 11);
    const r = await invokeRaw(host.session, 'archive_write_file', header, 3000, 12);
    const bytes = fill(3000, 12);
    assert.deepEqual(r.value, { size: 3000, sha256: sha256(bytes), path: path.join(folder, 'twice', 'same.bin') });
    assert.deepEqual(fs.readFileSync(path.join(folder, 'twice', 'same.bin')), Buffer.from(bytes));
  });

  test('writes sent together to one path land and answer in the order sent', async () => {
    // A large body first, so that its read and write take longest.
    const sizes = [24 * 1024 * 1024, 700, 5000];
    const r = await host.session.run(`async (sizes) => {
      const fill = ${FILL};
      const calls = sizes.map((n, i) => window.varnelHost.invokeRaw('archive_write_file', fill(n, 20 + i),
        { 'x-archive-path': 'together%2Fsame.bin' }));
      const done = [];
      calls.forEach((call, i) => call.then(() => done.push(i)));
      const results = await Promise.all(calls);
      return { sizes: results.map((x) => x.size), done };
    }`, sizes);
    assert.equal(r.ok, true, r.message);
    assert.deepEqual(r.value, { sizes, done: [0, 1, 2] });
    assert.deepEqual(fs.readFileSync(path.join(folder, 'together', 'same.bin')), Buffer.from(fill(5000, 22)));
  });

  test('an empty body writes an empty file', async () => {
    const r = await invokeRaw(host.session, 'archive_write_file', { 'x-archive-path': 'empty.bin' }, 0, 1);
    assert.deepEqual(r.value, { size: 0, sha256: sha256(Buffer.alloc(0)), path: path.join(folder, 'empty.bin') });
  });

  test('a Blob body arrives byte for byte', async () => {
    const r = await host.session.run(`async () => window.varnelHost.invokeRaw('archive_write_file',
      new Blob(['hello ', new Uint8Array([0, 255, 10]), 'blob']), { 'x-archive-path': 'blob.bin' })`);
    const bytes = Buffer.concat([Buffer.from('hello '), Buffer.from([0, 255, 10]), Buffer.from('blob')]);
    assert.deepEqual(r.value, { size: bytes.length, sha256: sha256(bytes), path: path.join(folder, 'blob.bin') });
  });

  describe('bad calls reject with an Error carrying the host\'s text', () => {
    const raw = (header) => (s) => invokeRaw(s, 'archive_write_file', header, 16, 3);
    const json = (command, args) => (s) => invoke(s, command, args);
    const cases = [
      ['a write without the path header', raw({}), 'missing x-archive-path header'],
      ['a path header with a non-ASCII character', raw({ 'x-archive-path': 'caf\u00e9' }), null],
      ['a path climbing out of the folder', raw({ 'x-archive-path': '..%2Fescape.bin' }), 'unsafe path segment: ..'],
      ['a doubled separator', raw({ 'x-archive-path': 'a%2F%2Fb' }), 'unsafe path segment: '],
      ['a question mark in a segment', raw({ 'x-archive-path': 'x%3Fy' }), 'unsafe path segment: x?y'],
      ['seven segments', raw({ 'x-archive-path': 'a%2Fb%2Fc%2Fd%2Fe%2Ff%2Fg' }), 'path must have 1 to 6 segments'],
      ['a JSON body to the write', json('archive_write_file', { bytes: [1, 2] }), 'expected raw bytes'],
      ['archive_set_folder without folder', json('archive_set_folder', {}), 'missing argument: folder'],
      ['archive_set_folder with a number', json('archive_set_folder', { folder: 3 }), 'argument folder must be text'],
      ['archive_set_folder with a relative path', json('archive_set_folder', { folder: 'rel/x' }), 'choose a full folder path.'],
      ['autostart_set without enabled', json('autostart_set', {}), 'missing argument: enabled'],
      ['autostart_set with a text', json('autostart_set', { enabled: 'yes' }), 'argument enabled must be true or false'],
      ['an unknown command', json('no_such_command', {}), 'unknown command: no_such_command'],
    ];
    for (const [name, call, message] of cases) {
      test(`${name} is refused${message === null ? '' : ` with "${message}"`}`, async () => {
        const r = await call(host.session);
        assert.equal(r.ok, false, JSON.stringify(r));
        assert.equal(r.isError, true);
        if (message !== null) assert.equal(r.message, message);
        else assert.notEqual(r.message, '');
      });
    }

    test('nothing was written outside the archive folder', () => {
      assert.equal(fs.existsSync(path.join(folder, '..', 'escape.bin')), false);
      assert.deepEqual(await_none(), []);
      function await_none() {
        return fs.readdirSync(path.dirname(folder)).filter((n) => n !== 'nested');
      }
    });
  });

  test('autostart_set writes and removes the start-at-login entry, autostart_get reads it', async () => {
    const s = host.session;
    assert.deepEqual(await invoke(s, 'autostart_get'), { ok: true, value: false });
    assert.deepEqual(await invoke(s, 'autostart_set', { enabled: true }), { ok: true, value: true });
    const text = fs.readFileSync(h.autostartFile, 'utf8');
    assert.match(text, /^\[Desktop Entry\]\n/);
    assert.match(text, /\nName=VarnelTeam\n/);
    assert.ok(text.includes(`\nExec=${fs.realpathSync(hostBinary)} --minimized\n`), text);
    assert.deepEqual(await invoke(s, 'autostart_get'), { ok: true, value: true });

    fs.writeFileSync(h.autostartFile, `${text}Hidden=true\n`);
    assert.deepEqual(await invoke(s, 'autostart_get'), { ok: true, value: false });

    assert.deepEqual(await invoke(s, 'autostart_set', { enabled: false }), { ok: true, value: false });
    assert.equal(fs.existsSync(h.autostartFile), false);
    assert.deepEqual(await invoke(s, 'autostart_get'), { ok: true, value: false });
  });

  test('autostart_set reports the system\'s text when the entry cannot be written', async () => {
    const autostartDir = path.dirname(h.autostartFile);
    fs.rmSync(autostartDir, { recursive: true, force: true });
    fs.writeFileSync(autostartDir, 'a file where the folder should be');
    try {
      const r = await invoke(host.session, 'autostart_set', { enabled: true });
      assert.equal(r.ok, false);
      assert.equal(r.message, 'Not a directory');
    } finally {
      fs.rmSync(autostartDir);
    }
  });

  test('archive_choose_folder answers null when the dialog is closed', async () => {
    const s = host.session;
    await s.execute(`window.__choice = 'pending';
      window.varnelHost.invoke('archive_choose_folder').then((v) => { window.__choice = { ok: true, v }; },
        (e) => { window.__choice = { ok: false, m: e.message }; });`);
    const title = 'Where should VarnelTeam save recordings and screenshots?';
    const id = await until(async () => {
      try {
        const { stdout } = await run('xdotool', ['search', '--onlyvisible', '--name', title]);
        return stdout.split('\n').filter(Boolean)[0];
      } catch { return null; }
    }, 30000, 'the folder dialog');
    // The page stays responsive while the dialog waits for the user.
    assert.deepEqual(await invoke(s, 'device_name'), { ok: true, value: 'GUI-TEST-PC' });
    const { requestClose } = await import('./lib/host.mjs');
    await requestClose(id);
    const choice = await until(async () => {
      const v = await s.execute('return window.__choice;');
      return v === 'pending' ? null : v;
    }, 30000, 'the answer of archive_choose_folder');
    assert.deepEqual(choice, { ok: true, v: null });
    assert.deepEqual(await invoke(s, 'archive_get_folder'), { ok: true, value: folder });
  });

  test('archive_clear_folder forgets the folder and saves null', async () => {
    const s = host.session;
    assert.deepEqual(await invoke(s, 'archive_clear_folder'), { ok: true, value: null });
    assert.deepEqual(await invoke(s, 'archive_get_folder'), { ok: true, value: null });
    assert.equal(fs.readFileSync(h.settingsFile, 'utf8'), '{\n  "folder": null\n}');
  });
});

describe('the folder restored at start-up', () => {
  const cases = [
    { name: 'an existing folder', make: (h) => { const f = path.join(h.root, 'kept'); fs.mkdirSync(f); return f; }, restored: true },
    { name: 'a deleted folder', make: (h) => { const f = path.join(h.root, 'gone'); fs.mkdirSync(f); return f; }, remove: true, restored: false },
  ];
  for (const { name, make, remove, restored } of cases) {
    test(`with "archive.json" naming ${name} the host starts with ${restored ? 'it' : 'none'}`, async () => {
      const h = makeHome();
      const folder = make(h);
      writeSettings(h, folder);
      if (remove) fs.rmdirSync(folder);
      const host = await startUnderDriver(h);
      try {
        assert.deepEqual(await invoke(host.session, 'archive_get_folder'), { ok: true, value: restored ? folder : null });
        // The restore never writes the settings file.
        assert.equal(fs.readFileSync(h.settingsFile, 'utf8'), `{\n  "folder": ${JSON.stringify(folder)}\n}`);
      } finally {
        await host.stop();
        h.remove();
      }
    });
  }
});
