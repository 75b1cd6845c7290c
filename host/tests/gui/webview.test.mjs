// The desktop backend's web view on its own (a probe window with a bare page and an
// echoing bridge): the transport of command calls, and cookies that outlive the app.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { makeHome, endProcessesOf } from './lib/host.mjs';
import { startDriver, Session } from './lib/webdriver.mjs';

const probeBinary = process.env.VT_WEBVIEW_PROBE
  ?? path.resolve(path.dirname(new URL(import.meta.url).pathname), '../../../build/host/tests/gui/vt_webview_probe');

async function startProbe(home) {
  const driver = await startDriver({ env: home.env });
  try {
    const session = await Session.create(driver, { binary: probeBinary });
    await session.waitForDocument();
    return {
      session,
      async stop() {
        await session.delete();
        await driver.stop();
        await endProcessesOf(home);
      },
    };
  } catch (error) {
    await driver.stop();
    await endProcessesOf(home);
    throw new Error(`${error.message}\n${driver.log()}`);
  }
}

describe('the command transport', () => {
  let h;
  let probe;
  before(async () => {
    h = makeHome();
    probe = await startProbe(h);
  });
  after(async () => {
    await probe?.stop();
    h.remove();
  });

  test('a JSON call arrives as POST to its command with its body and content type', async () => {
    const r = await probe.session.run(`async () => window.varnelHost.invoke('echo', { folder: 'caf\u00e9' })`);
    const body = Buffer.from(JSON.stringify({ folder: 'caf\u00e9' }));
    assert.equal(r.ok, true, r.message);
    assert.equal(r.value.command, 'echo');
    assert.equal(r.value.method, 'POST');
    assert.equal(r.value.headers['content-type'], 'application/json');
    assert.equal(r.value.size, body.length);
    assert.equal(r.value.sha256, crypto.createHash('sha256').update(body).digest('hex'));
  });

  test('a call without arguments sends an empty JSON object', async () => {
    const r = await probe.session.run(`async () => window.varnelHost.invoke('echo')`);
    assert.equal(r.value.sha256, crypto.createHash('sha256').update('{}').digest('hex'));
  });

  test('a raw call passes its headers in lower case and its bytes unchanged', async () => {
    const size = 32 * 1024 * 1024 + 7;
    const r = await probe.session.run(`async (n) => {
      const b = new Uint8Array(n);
      for (let i = 0; i < n; i++) b[i] = (i * 31 + (i >> 11)) & 255;
      const digest = [...new Uint8Array(await crypto.subtle.digest('SHA-256', b))].map((x) => x.toString(16).padStart(2, '0')).join('');
      const answer = await window.varnelHost.invokeRaw('echo', b, { 'X-Archive-Path': 'a%2Fb', 'Content-Type': 'text/plain' });
      return { answer, digest };
    }`, size);
    assert.equal(r.ok, true, r.message);
    const { answer, digest } = r.value;
    assert.equal(answer.size, size);
    assert.equal(answer.sha256, digest);
    assert.equal(answer.headers['x-archive-path'], 'a%2Fb');
    assert.equal(answer.headers['content-type'], 'application/octet-stream');
    // The length announcement is the transport's, not the command's.
    assert.equal(answer.headers['x-vt-body-length'], undefined);
  });

  const statuses = [
    { status: 400, text: 'missing x-archive-path header' },
    { status: 404, text: 'unknown command: nope' },
    { status: 500, text: 'not enough free space in the archive folder (12 MB left)' },
    { status: 409, text: 'unsafe path segment: a\u2014b' },
    { status: 500, text: '' },
  ];
  for (const { status, text } of statuses) {
    test(`a ${status} answer rejects with an Error whose message is ${JSON.stringify(text)}`, async () => {
      const r = await probe.session.run(`async (s, t) => window.varnelHost.invokeRaw('status', new Uint8Array(0),
        { 'x-status': String(s), 'x-text': encodeURIComponent(t) })`, status, text);
      assert.equal(r.ok, false);
      assert.equal(r.isError, true);
      assert.equal(decodeURIComponent(r.message), text);
    });
  }

  test('a 200 answer with an empty body resolves with null', async () => {
    const r = await probe.session.run(`async () => window.varnelHost.invokeRaw('status', new Uint8Array(0), { 'x-status': '200' })`);
    assert.deepEqual(r, { ok: true, value: null });
  });

  const methods = ['GET', 'PUT', 'DELETE'];
  for (const method of methods) {
    test(`a ${method} to the bridge is refused without running a command`, async () => {
      const r = await probe.session.run(`async (m) => {
        const res = await fetch('vt-ipc://localhost/echo', { method: m });
        return { status: res.status, text: await res.text() };
      }`, method);
      assert.equal(r.value.status, 405);
      assert.equal(r.value.text, 'commands are called with POST');
    });
  }
});

describe('cookies of the service', () => {
  let server;
  let origin;
  const seen = [];
  before(async () => {
    server = http.createServer((req, res) => {
      seen.push({ url: req.url, origin: req.headers.origin, cookie: req.headers.cookie ?? '' });
      res.setHeader('Access-Control-Allow-Origin', req.headers.origin ?? '*');
      res.setHeader('Access-Control-Allow-Credentials', 'true');
      res.setHeader('Content-Type', 'application/json');
      if (req.url.startsWith('/set')) {
        const query = new URL(req.url, 'http://x').searchParams;
        res.setHeader('Set-Cookie', `vt_refresh=${query.get('token')}; HttpOnly; Path=/; Max-Age=3600${query.get('attrs') ?? ''}`);
      }
      res.end(JSON.stringify({ cookie: req.headers.cookie ?? '' }));
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    origin = `http://127.0.0.1:${server.address().port}`;
  });
  after(() => server.close());

  for (const attrs of ['', '; SameSite=None']) {
  test(`an HttpOnly cookie${attrs} set by the service for the page survives a restart of the app`, async () => {
    const h = makeHome();
    const token = crypto.randomBytes(8).toString('hex');
    const call = (s, p) => s.run(`async (u) => (await fetch(u, { credentials: 'include' })).json()`, `${origin}${p}`);
    try {
      const first = await startProbe(h);
      try {
        assert.deepEqual((await call(first.session, `/set?token=${token}&attrs=${encodeURIComponent(attrs)}`)).value, { cookie: '' });
        assert.deepEqual((await call(first.session, '/whoami')).value, { cookie: `vt_refresh=${token}` });
        assert.equal(seen.at(-1).origin, 'varnelteam://localhost');
      } finally {
        await first.stop();
      }
      const second = await startProbe(h);
      try {
        assert.deepEqual((await call(second.session, '/whoami')).value, { cookie: `vt_refresh=${token}` });
      } finally {
        await second.stop();
      }
    } finally {
      h.remove();
    }
  });
  }

  test('another user\'s data folder does not see the cookie', async () => {
    const h = makeHome();
    try {
      const probe = await startProbe(h);
      try {
        const r = await probe.session.run(`async (u) => (await fetch(u, { credentials: 'include' })).json()`, `${origin}/whoami`);
        assert.deepEqual(r.value, { cookie: '' });
      } finally {
        await probe.stop();
      }
    } finally {
      h.remove();
    }
  });
});

// A default browser of the test's own: it writes each address it is asked to open to a file.
function installRecordingBrowser(home) {
  const opened = path.join(home.root, 'opened.txt');
  const script = path.join(home.root, 'browser.sh');
  fs.writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`, { mode: 0o755 });
  fs.mkdirSync(path.join(home.data, 'applications'), { recursive: true });
  fs.writeFileSync(
    path.join(home.data, 'applications', 'vt-recording-browser.desktop'),
    `[Desktop Entry]\nType=Application\nName=Recording browser\nExec=${script} %u\n` +
      'MimeType=x-scheme-handler/http;x-scheme-handler/https;\n',
  );
  fs.writeFileSync(
    path.join(home.config, 'mimeapps.list'),
    '[Default Applications]\nx-scheme-handler/http=vt-recording-browser.desktop\n' +
      'x-scheme-handler/https=vt-recording-browser.desktop\n',
  );
  return () => (fs.existsSync(opened) ? fs.readFileSync(opened, 'utf8').split('\n').filter(Boolean) : []);
}

describe('windows the page opens', () => {
  let h;
  let probe;
  let opened;
  before(async () => {
    h = makeHome();
    opened = installRecordingBrowser(h);
    probe = await startProbe(h);
  });
  after(async () => {
    await probe?.stop();
    h.remove();
  });

  // Each case clicks a link with a target (a user's gesture), then a web address that is
  // known to open marks the end, so a refused address is seen not to have opened.
  // A link without a target would be followed in the console's own window: a web address goes
  // to the default browser instead and the console stays.
  const cases = [
    { address: 'https://console.varnel.example/?view=stream&vmId=7', opens: true },
    { address: 'http://127.0.0.1:5080/?view=stream&vmId=8&vmName=WS%20A', opens: true },
    { address: 'file:///etc/passwd', opens: false },
    { address: 'varnelteam://localhost/?view=stream', opens: false },
    { address: 'https://docs.varnel.example/activity', opens: true, target: '' },
  ];
  for (const { address, opens, target = '_blank' } of cases) {
    const how = target ? '' : ' (followed in the window)';
    test(`${address}${how} ${opens ? 'opens in the default browser' : 'opens nowhere'}`, async () => {
      const marker = `https://marker.varnel.example/${crypto.randomBytes(4).toString('hex')}`;
      for (const [href, linkTarget] of [
        [address, target],
        [marker, '_blank'],
      ]) {
        await probe.session.run(`async (u, t) => {
          const link = document.createElement('a');
          link.href = u;
          link.target = t;
          link.id = 'opener';
          link.textContent = 'open';
          document.getElementById('opener')?.remove();
          document.body.append(link);
        }`, href, linkTarget);
        await probe.session.click(await probe.session.find('#opener'));
      }
      const end = Date.now() + 10000;
      while (!opened().includes(marker) && Date.now() < end) await new Promise((r) => setTimeout(r, 100));
      assert.ok(opened().includes(marker), `the default browser was never asked: ${opened()}`);
      assert.equal(opened().includes(address), opens, `opened: ${opened()}`);
      // The page stays where it was.
      const r = await probe.session.run('async () => document.getElementById("opener") !== null');
      assert.equal(r.value, true);
    });
  }
});
