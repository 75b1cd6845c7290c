import { defineConfig } from '@playwright/test';
import { standInOrigin } from './e2e/stand-in';

// Always Debian's Chromium, never a downloaded browser. The global set-up starts the stand-in
// service, which also serves the page. Settings from the environment:
//   VT_DEMO_SERVICE  the stand-in executable (default <repo>/build/bin/varnel-demo-service)
//   VT_UI_DIR        the UI build it serves (default <repo>/build/ui; built when missing)
//   VT_E2E_ORIGIN    where it listens (default http://127.0.0.1:5080; the UI build must match)
//   VT_DEMO_SETTINGS its settings file with the demo accounts (default demo-service/settings.json)
export default defineConfig({
  testDir: './e2e',
  globalSetup: './e2e/global-setup.ts',
  outputDir: './test-results/artifacts',
  workers: 1,
  timeout: 30_000,
  expect: { timeout: 7_000 },
  reporter: [['list']],
  use: {
    baseURL: standInOrigin,
    viewport: { width: 1440, height: 900 },
    trace: 'retain-on-failure',
    launchOptions: {
      executablePath: '/usr/bin/chromium',
      args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
        '--disable-background-networking', '--disable-component-update', '--disable-sync'],
    },
  },
});
