import { spawn, spawnSync, type ChildProcess } from 'node:child_process';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { standInOrigin } from './stand-in';

// Starts the stand-in service for the whole run and stops it afterwards. The page is served by
// the stand-in itself, from a UI build made for this origin (built here when it is missing).

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');

function uiDirectory(): string {
  return process.env.VT_UI_DIR ?? path.join(repo, 'build', 'ui');
}

function buildUiIfMissing(dir: string): void {
  if (existsSync(path.join(dir, 'index.html'))) return;
  const result = spawnSync('npx', ['vite', 'build', '--outDir', dir, '--emptyOutDir'], {
    cwd: path.join(repo, 'ui'),
    env: { ...process.env, VITE_API_ORIGIN: standInOrigin },
    stdio: 'inherit',
  });
  if (result.status !== 0) throw new Error(`the UI build for ${standInOrigin} failed`);
}

async function answers(url: string): Promise<boolean> {
  try {
    await fetch(url, { signal: AbortSignal.timeout(1000) });
    return true;
  } catch {
    return false;
  }
}

function exited(child: ChildProcess): boolean {
  return child.exitCode !== null || child.signalCode !== null;
}

export default async function globalSetup(): Promise<() => Promise<void>> {
  // The developer loop: a stand-in already answering (with --test-control) is used as it is; the
  // tests still reset it through test control before each test.
  if (process.env.VT_E2E_REUSE === '1') {
    if (!(await answers(`${standInOrigin}/__test/requests`))) {
      throw new Error(`VT_E2E_REUSE=1 but nothing answers at ${standInOrigin}: start the stand-in with --test-control`);
    }
    return async () => {};
  }
  const binary = process.env.VT_DEMO_SERVICE ?? path.join(repo, 'build', 'bin', 'varnel-demo-service');
  if (!existsSync(binary)) {
    throw new Error(`no stand-in service at ${binary}: run \`make build\` or set VT_DEMO_SERVICE`);
  }
  const uiDir = uiDirectory();
  buildUiIfMissing(uiDir);

  const { hostname, port } = new URL(standInOrigin);
  // Another server on the port would answer in the stand-in's place.
  if (await answers(`${standInOrigin}/`)) {
    throw new Error(
      `${standInOrigin} is already taken; stop what listens there first, or set VT_E2E_REUSE=1 to use it`,
    );
  }

  const output: string[] = [];
  const child = spawn(binary, ['--address', hostname, '--port', port, '--test-control', '--ui-dir', uiDir], {
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  const keep = (chunk: Buffer) => {
    output.push(chunk.toString());
    if (output.length > 200) output.shift();
  };
  child.stdout?.on('data', keep);
  child.stderr?.on('data', keep);

  const deadline = Date.now() + 20_000;
  while (!(await answers(`${standInOrigin}/`))) {
    if (exited(child)) {
      throw new Error(
        `the stand-in service stopped at start (${child.exitCode ?? child.signalCode}):\n${output.join('')}`,
      );
    }
    if (Date.now() > deadline) {
      child.kill('SIGKILL');
      throw new Error(`the stand-in service did not answer on ${standInOrigin}:\n${output.join('')}`);
    }
    await new Promise((resolve) => setTimeout(resolve, 150));
  }

  return async () => {
    if (exited(child)) return;
    const gone = new Promise((resolve) => child.once('exit', resolve));
    child.kill('SIGTERM');
    const stopped = await Promise.race([gone.then(() => true), new Promise((r) => setTimeout(() => r(false), 5000))]);
    if (!stopped) child.kill('SIGKILL');
  };
}
