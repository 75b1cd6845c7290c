import { defineConfig } from '@playwright/test';
import { CHROMIUM_ARGS } from './e2e/chromium-args.mjs';
import { standInOrigin } from './e2e/stand-in';

// Always Debian's Chromium, never a downloaded browser. The global set-up starts the stand-in
// service, which also serves the page. Settings from the environment:
//   VT_DEMO_SERVICE  the stand-in executable (default <repo>/build/bin/varnel-demo-service)
//   VT_UI_DIR        the UI build it serves (default <repo>/build/ui; built when missing)
//   VT_E2E_ORIGIN    where it listens (default http://127.0.0.1:5080; the UI build must match)
//   VT_DEMO_SETTINGS its settings file with the demo accounts (default demo-service/settings.json)
//   VT_E2E_REUSE=1   use the stand-in already listening at VT_E2E_ORIGIN (started with
//                    --test-control and --ui-dir of a matching UI build) instead of starting one;
//                    for running one file again without a rebuild:
//                      build/bin/varnel-demo-service --test-control --port 5080 &
//                      VT_E2E_REUSE=1 npx playwright test e2e/hub.spec.ts
// Times: the json report (test-results/e2e-report.json) keeps each test's and each scan's time;
// `node e2e/measure-suite.mjs` prints the per-file totals and the slowest tests and scans.
export default defineConfig({
  testDir: './e2e',
  globalSetup: './e2e/global-setup.ts',
  outputDir: './test-results/artifacts',
  workers: 1,
  timeout: 30_000,
  expect: { timeout: 7_000 },
  reporter: [['list'], ['json', { outputFile: 'test-results/e2e-report.json' }]],
  use: {
    baseURL: standInOrigin,
    viewport: { width: 1440, height: 900 },
    // A trace recorded for every test takes CPU the tests need; ask for one when a test fails:
    //   npx playwright test e2e/x.spec.ts --trace retain-on-failure
    trace: 'off',
    launchOptions: {
      executablePath: '/usr/bin/chromium',
      args: [...CHROMIUM_ARGS],
    },
  },
});
