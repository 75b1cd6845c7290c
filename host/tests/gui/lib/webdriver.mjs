// A small W3C WebDriver client for WebKitWebDriver: enough to start the host under a
// driver, run scripts in its page and end the session.
import { spawn } from 'node:child_process';
import net from 'node:net';
import { setTimeout as sleep } from 'node:timers/promises';

export function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.unref();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

export class WebDriverError extends Error {
  constructor(status, value) {
    super(`${value?.error ?? 'webdriver error'} (${status}): ${value?.message ?? ''}`);
    this.status = status;
    this.value = value;
  }
}

// Starts WebKitWebDriver on a free port; `env` is what the launched browser inherits.
export async function startDriver({ env = process.env, driver = '/usr/bin/WebKitWebDriver' } = {}) {
  const port = await freePort();
  const child = spawn(driver, [`--port=${port}`], { env, stdio: ['ignore', 'pipe', 'pipe'] });
  let log = '';
  child.stdout.on('data', (d) => { log += d; });
  child.stderr.on('data', (d) => { log += d; });
  const base = `http://127.0.0.1:${port}`;
  for (let i = 0; i < 200; i++) {
    if (child.exitCode !== null) throw new Error(`WebKitWebDriver exited: ${log}`);
    try {
      const res = await fetch(`${base}/status`);
      if (res.ok) break;
    } catch {
      // not listening yet
    }
    await sleep(50);
  }
  return {
    base,
    child,
    log: () => log,
    async stop() {
      if (child.exitCode === null) {
        child.kill('SIGTERM');
        await new Promise((resolve) => child.once('exit', resolve));
      }
    },
  };
}

async function request(method, url, body) {
  const res = await fetch(url, {
    method,
    headers: body === undefined ? {} : { 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await res.text();
  const json = text === '' ? {} : JSON.parse(text);
  if (!res.ok) throw new WebDriverError(res.status, json.value);
  return json.value;
}

export class Session {
  constructor(base, id) {
    this.base = base;
    this.id = id;
    this.url = `${base}/session/${id}`;
  }

  // Launches `binary` with "--automation" and `args`. This WebKitWebDriver passes the
  // given arguments unchanged, so the flag that lets the host accept a driver is ours.
  static async create(driver, { binary, args = [] }) {
    args = args.includes('--automation') ? args : ['--automation', ...args];
    const value = await request('POST', `${driver.base}/session`, {
      capabilities: {
        alwaysMatch: {
          'webkitgtk:browserOptions': { binary, args },
          timeouts: { script: 120000, pageLoad: 60000 },
        },
      },
    });
    return new Session(driver.base, value.sessionId);
  }

  navigate(url) { return request('POST', `${this.url}/url`, { url }); }
  currentUrl() { return request('GET', `${this.url}/url`); }
  title() { return request('GET', `${this.url}/title`); }
  execute(script, args = []) { return request('POST', `${this.url}/execute/sync`, { script, args }); }
  // `script` ends by calling arguments[arguments.length - 1] with its result.
  executeAsync(script, args = []) {
    return request('POST', `${this.url}/execute/async`, { script, args });
  }

  // Runs `body` (the source of an async function taking `args`) in the page and returns
  // { ok: true, value } or { ok: false, message, name } for a rejection.
  async run(body, ...args) {
    const script = `
      const done = arguments[arguments.length - 1];
      const fn = ${body};
      Promise.resolve().then(() => fn(...Array.prototype.slice.call(arguments, 0, -1))).then(
        (value) => done({ ok: true, value: value === undefined ? null : value }),
        (error) => done({ ok: false, name: error && error.name, message: error && error.message,
                          isError: error instanceof Error }));`;
    return this.executeAsync(script, args);
  }

  // Waits until the page document has loaded (the driver may return before scripts ran).
  async waitForDocument() {
    for (let i = 0; i < 400; i++) {
      const state = await this.execute('return document.readyState;').catch(() => null);
      if (state === 'complete') return;
      await sleep(50);
    }
    throw new Error('the page never finished loading');
  }

  // Elements, by CSS selector. An element reference is the W3C object { 'element-6066-…': id }.
  async find(css) {
    return request('POST', `${this.url}/element`, { using: 'css selector', value: css });
  }
  async findAll(css) {
    return request('POST', `${this.url}/elements`, { using: 'css selector', value: css });
  }
  static elementId(element) { return Object.values(element)[0]; }
  click(element) {
    return request('POST', `${this.url}/element/${Session.elementId(element)}/click`, {});
  }
  type(element, text) {
    return request('POST', `${this.url}/element/${Session.elementId(element)}/value`, { text });
  }
  // The rendered text as the page's own script reads it: WebKitWebDriver's element-text answer
  // comes back empty for the restarted window's top-bar title although it is on screen.
  text(element) { return this.execute('return arguments[0].innerText;', [element]); }

  // Polls until `css` matches an element (and, if given, its text contains `text`).
  async waitFor(css, { text, limitMs = 30000 } = {}) {
    const end = Date.now() + limitMs;
    for (;;) {
      const found = await this.findAll(css).catch(() => []);
      for (const element of found) {
        if (text === undefined || (await this.text(element).catch(() => '')).includes(text)) return element;
      }
      if (Date.now() > end) throw new Error(`no element ${css}${text ? ` with "${text}"` : ''}`);
      await sleep(100);
    }
  }

  // Polls until the page's body text contains `text`.
  async waitForText(text, limitMs = 30000) {
    const end = Date.now() + limitMs;
    for (;;) {
      const body = await this.execute('return document.body ? document.body.innerText : "";').catch(() => '');
      if (body.includes(text)) return;
      if (Date.now() > end) throw new Error(`the page never showed "${text}"`);
      await sleep(100);
    }
  }

  delete() { return request('DELETE', this.url).catch(() => {}); }
}
