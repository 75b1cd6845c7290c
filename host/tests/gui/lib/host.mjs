// Launching the real host binary for GUI tests: a private home for every test, the
// binary under a driver or on its own, and window counting through xdotool.
import { spawn, execFile } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { promisify } from 'node:util';

const run = promisify(execFile);

export const hostBinary = process.env.VARNELTEAM_BIN
  ?? path.resolve(path.dirname(new URL(import.meta.url).pathname), '../../../../build/bin/varnelteam');

export const appId = 'com.varnelpro.screenmonitor';

// A private HOME / XDG tree, so a test never touches the real user's files. With
// `xdgFolders: false` only HOME and the runtime folder exist: the configuration, data and
// cache folders are left for the host to create, as on a first login.
export function makeHome(prefix = 'vt-gui-', { xdgFolders = true } = {}) {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  const dirs = {
    root,
    home: path.join(root, 'home'),
    config: path.join(root, 'config'),
    data: path.join(root, 'data'),
    cache: path.join(root, 'cache'),
    runtime: path.join(root, 'runtime'),
  };
  const made = xdgFolders ? Object.values(dirs) : [dirs.root, dirs.home, dirs.runtime];
  for (const d of made) fs.mkdirSync(d, { recursive: true, mode: 0o700 });
  fs.chmodSync(dirs.runtime, 0o700);
  const env = {
    ...process.env,
    HOME: dirs.home,
    XDG_CONFIG_HOME: dirs.config,
    XDG_DATA_HOME: dirs.data,
    XDG_CACHE_HOME: dirs.cache,
    XDG_RUNTIME_DIR: dirs.runtime,
    // Software rendering: Xvfb has no GPU.
    LIBGL_ALWAYS_SOFTWARE: '1',
    WEBKIT_DISABLE_DMABUF_RENDERER: '1',
    // The host prints "VarnelTeam: started" once its start-up is over.
    VARNELTEAM_ANNOUNCE_START: '1',
  };
  return {
    ...dirs,
    env,
    settingsFile: path.join(dirs.config, appId, 'archive.json'),
    autostartFile: path.join(dirs.config, 'autostart', 'VarnelTeam.desktop'),
    remove() { fs.rmSync(root, { recursive: true, force: true }); },
  };
}

export function writeSettings(home, folder) {
  fs.mkdirSync(path.dirname(home.settingsFile), { recursive: true });
  fs.writeFileSync(home.settingsFile, `{\n  "folder": ${JSON.stringify(folder)}\n}`);
}

// Starts the host directly (no driver). `exited` resolves with { code, signal };
// `started` once the host says its start-up is over (window created, shown or hidden,
// tray icon made), and rejects if it ends first.
export function launch(home, args = []) {
  const child = spawn(hostBinary, args, { env: home.env, stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  let announced;
  const started = new Promise((resolve, reject) => {
    announced = resolve;
    child.once('exit', (code, signal) => reject(new Error(
      `the host ended (${code ?? signal}) before its start-up was over: ${output}`)));
  });
  started.catch(() => {});  // a second instance ends without starting; only awaiting it fails
  child.stdout.on('data', (d) => {
    output += d;
    if (/^VarnelTeam: started$/m.test(output)) announced();
  });
  child.stderr.on('data', (d) => { output += d; });
  const exited = new Promise((resolve) => {
    child.once('exit', (code, signal) => resolve({ code, signal }));
  });
  return { child, exited, started, output: () => output };
}

// Runs the host to its end (a second instance) and returns { code, signal }.
export async function launchAndWait(home, args = [], limitMs = 60000) {
  const host = launch(home, args);
  const timer = setTimeout(() => host.child.kill('SIGKILL'), limitMs);
  const result = await host.exited;
  clearTimeout(timer);
  return { ...result, output: host.output() };
}

export async function stop(host) {
  if (host.child.exitCode === null && host.child.signalCode === null) {
    host.child.kill('SIGTERM');
    await host.exited;
  }
}

// Window ids that xdotool finds. It exits 1 both when nothing matches and when a window
// of another process went away while it walked the tree (an X error on its stderr): only
// the first is an answer, the second is asked again.
async function searchWindows(conditions) {
  for (let attempt = 1; ; attempt++) {
    try {
      const { stdout } = await run('xdotool', ['search', ...conditions]);
      return stdout.split('\n').filter(Boolean);
    } catch (error) {
      const raced = /X Error/.test(String(error.stderr));
      if (error.code === 1 && !raced) return [];
      if (!raced || attempt === 5) throw error;
    }
  }
}

// X windows named VarnelTeam that are mapped (visible): of one process, or of any.
// xdotool matches any one of the conditions unless told "--all".
export function visibleWindows(pid) {
  const byPid = pid === undefined ? [] : ['--all', '--pid', String(pid)];
  return searchWindows(['--onlyvisible', ...byPid, '--name', 'VarnelTeam']);
}

// All windows named VarnelTeam of one process, visible or not.
export function allWindows(pid) {
  return searchWindows(['--all', '--pid', String(pid), '--name', 'VarnelTeam']);
}

// Polls `probe` until it returns a truthy value; gives up after `limitMs`.
export async function until(probe, limitMs = 30000, what = 'condition') {
  const end = Date.now() + limitMs;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > end) throw new Error(`gave up waiting for ${what}`);
    await sleep(100);
  }
}

// Sends WM_DELETE_WINDOW, what a window manager sends when the user clicks close.
export const wmCloseBinary = process.env.VT_WM_CLOSE
  ?? path.resolve(path.dirname(hostBinary), '../host/tests/gui/vt_wm_close');

export async function requestClose(windowId) {
  await run(wmCloseBinary, [String(windowId)]);
}

// The host under WebKitWebDriver, its page loaded: { driver, session, stop() }.
export async function startUnderDriver(home, args = []) {
  const { startDriver, Session } = await import('./webdriver.mjs');
  const driver = await startDriver({ env: home.env });
  try {
    const session = await Session.create(driver, { binary: hostBinary, args });
    await session.waitForDocument();
    return {
      driver,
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

// Processes started for this home (found by its private runtime folder in their
// environment): waits for them to end, and ends those that do not within `graceMs`.
export async function endProcessesOf(home, graceMs = 10000) {
  const marker = `XDG_RUNTIME_DIR=${home.runtime}`;
  const mine = () => fs.readdirSync('/proc').filter((p) => /^\d+$/.test(p)).filter((p) => {
    try {
      return fs.readFileSync(`/proc/${p}/environ`, 'utf8').split('\0').includes(marker)
        && fs.readFileSync(`/proc/${p}/stat`, 'utf8').split(') ')[1]?.[0] !== 'Z';
    } catch {
      return false;
    }
  }).map(Number);
  const end = Date.now() + graceMs;
  while (mine().length > 0 && Date.now() < end) await sleep(100);
  for (const pid of mine()) {
    try { process.kill(pid, 'SIGKILL'); } catch { /* already gone */ }
  }
  return mine();
}
