// What every measuring script starts with: its options, a UI build made for its own origin,
// the stand-in service with a large fleet serving that build, and a demo administrator.
//   const { origin, admin, fleet, runs, child } = await startMeasuredStandIn({ port: 5191 });
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');

/** The middle value of the figures (the upper one of an even count). */
export function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

/** A page of a new Chromium window at the origin, signed in through the sign-in screen. */
export async function signedInPage(browser, { origin, admin, initScript }) {
  const page = await browser.newPage({ viewport: { width: 1440, height: 900 } });
  if (initScript) await page.addInitScript(initScript);
  await page.goto(origin + '/');
  await page.getByLabel('Email address').fill(admin.email);
  await page.getByLabel('Password', { exact: true }).fill(admin.password);
  await page.getByRole('button', { name: 'Sign In' }).click();
  await page.locator('.vt-profile__button').waitFor();
  return page;
}

/** A command-line option `--name value`, else the fallback. */
export function option(name, fallback) {
  const at = process.argv.indexOf(`--${name}`);
  return at > 0 && process.argv[at + 1] ? process.argv[at + 1] : fallback;
}

/** Options --service, --port, --fleet and --runs, with the script's own defaults (fleet 5,000 unless given);
 * `testControl` opens the stand-in's /__test/ routes. */
export async function startMeasuredStandIn({
  port: defaultPort,
  runs: defaultRuns = 5,
  fleet: defaultFleet = 5000,
  testControl = false,
}) {
  const service = option(
    'service',
    process.env.VT_DEMO_SERVICE ?? path.join(repo, 'build', 'bin', 'varnel-demo-service'),
  );
  const port = Number(option('port', String(defaultPort)));
  const fleet = Number(option('fleet', String(defaultFleet)));
  const runs = Number(option('runs', String(defaultRuns)));
  const origin = `http://127.0.0.1:${port}`;

  const uiDir = mkdtempSync(path.join(tmpdir(), 'vt-measure-ui-'));
  const build = spawnSync('npx', ['vite', 'build', '--outDir', uiDir, '--emptyOutDir', '--logLevel', 'error'], {
    cwd: path.join(repo, 'ui'),
    env: { ...process.env, VITE_API_ORIGIN: origin },
    stdio: 'inherit',
  });
  // The build is the script's own: it goes when the script ends.
  process.on('exit', () => rmSync(uiDir, { recursive: true, force: true }));
  if (build.status !== 0) throw new Error('the UI build failed');

  const settings = JSON.parse(readFileSync(path.join(repo, 'demo-service', 'settings.json'), 'utf8'));
  const admin = settings.administrators.find(
    (a) => a.role === 'SuperAdministrator' && !a.totpSecret && (!a.status || a.status === 'Active'),
  );

  const child = spawn(
    service,
    [
      '--port',
      String(port),
      '--fleet-size',
      String(fleet),
      '--no-simulation',
      '--ui-dir',
      uiDir,
      ...(testControl ? ['--test-control'] : []),
    ],
    {
      stdio: ['ignore', 'pipe', 'inherit'],
    },
  );
  await new Promise((resolve, reject) => {
    child.once('exit', (code) => reject(new Error(`the stand-in stopped (${code})`)));
    child.stdout.on('data', (chunk) => {
      if (String(chunk).includes('listening on')) resolve();
    });
  });
  return { origin, admin, fleet, runs, child };
}
