// End-to-end runs of the UI inside the real host against the stand-in service: the
// service at its fixed origin (the UI embedded in the host is built for it), and the
// host under WebKitWebDriver with a private home that persists across restarts, so the
// service's refresh cookie carries a session from one start of the app to the next.
//
//   const service = await startStandIn();            // http://127.0.0.1:5080
//   const app = new HostApp();                       // private HOME / XDG folders
//   const s = await app.start();                     // a WebDriver Session on the page
//   await signIn(s, email, password);                // the console's sign-in form
//   await app.restart();                             // quit, start again, same home
//   await app.session.waitForText('Sign Out');       // back in the console
//   await app.stop(); app.remove(); await service.stop();
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { makeHome, startUnderDriver, hostBinary } from './host.mjs';
import { skipWhenMissing } from './prerequisites.mjs';

// Every executable of a build lands in the same bin/ folder as the host.
export const serviceBinary = process.env.VT_DEMO_SERVICE
  ?? path.join(path.dirname(hostBinary), 'varnel-demo-service');
export const serviceOrigin = (process.env.VT_E2E_ORIGIN ?? 'http://127.0.0.1:5080').replace(/\/+$/, '');

const repo = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../../../..');
const demoSettings = JSON.parse(fs.readFileSync(process.env.VT_DEMO_SETTINGS
  ?? path.join(repo, 'demo-service', 'settings.json'), 'utf8'));

// The stand-in's super administrator who signs in with the password alone.
export const demoAdministrator = demoSettings.administrators.find((a) => a.role === 'SuperAdministrator'
  && !a.totpSecret && (a.status === undefined || a.status === 'Active'));

// The `skip` option of the cases that need the stand-in.
export function skipWithoutStandIn() {
  return skipWhenMissing(fs.existsSync(serviceBinary) ? false : `no stand-in service at ${serviceBinary}`);
}

async function answers(url) {
  try {
    await fetch(url, { signal: AbortSignal.timeout(1000) });
    return true;
  } catch {
    return false;
  }
}

// Starts the stand-in service on the origin the host's page was built for. Refuses to
// start when something else already answers there (it would answer in its place).
export async function startStandIn({ binary = serviceBinary, origin = serviceOrigin, args = [] } = {}) {
  if (!fs.existsSync(binary)) throw new Error(`no stand-in service at ${binary}: build it first`);
  if (await answers(`${origin}/`)) throw new Error(`${origin} is already taken`);
  const { hostname, port } = new URL(origin);
  const child = spawn(binary, ['--address', hostname, '--port', port, '--test-control', ...args], {
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let output = '';
  child.stdout.on('data', (d) => { output += d; });
  child.stderr.on('data', (d) => { output += d; });
  for (let i = 0; !/listening on /.test(output); i++) {
    if (child.exitCode !== null || i > 300) {
      child.kill('SIGKILL');
      throw new Error(`the stand-in service did not start: ${output}`);
    }
    await sleep(100);
  }
  return {
    origin,
    child,
    output: () => output,
    async stop() {
      if (child.exitCode === null && child.signalCode === null) {
        child.kill('SIGTERM');
        await new Promise((resolve) => child.once('exit', resolve));
      }
    },
  };
}

// The desktop app with one private home for all of its starts; `home` holds the options
// of makeHome.
export class HostApp {
  constructor({ args = [], env = {}, home = {} } = {}) {
    this.home = makeHome('vt-e2e-', home);
    Object.assign(this.home.env, env);
    this.args = args;
    this.running = null;
  }

  get session() {
    if (!this.running) throw new Error('the app is not running');
    return this.running.session;
  }

  async start() {
    if (this.running) throw new Error('the app is already running');
    this.running = await startUnderDriver(this.home, this.args);
    return this.running.session;
  }

  // Ends the app the way its tray's "Quit" does for the service: the process ends.
  async stop() {
    if (!this.running) return;
    const running = this.running;
    this.running = null;
    await running.stop();
  }

  async restart() {
    await this.stop();
    return this.start();
  }

  remove() { this.home.remove(); }
}

// Fills in the console's sign-in form (email, password) and submits it.
export async function signIn(session, email, password) {
  const emailField = await session.waitFor('input[type="email"]');
  await session.type(emailField, email);
  const passwordField = await session.waitFor('input[type="password"]');
  await session.type(passwordField, password);
  await session.click(await session.waitFor('button[type="submit"]'));
}
