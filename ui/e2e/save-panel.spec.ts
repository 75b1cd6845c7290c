import type { Page } from '@playwright/test';
import { formatBytes } from '../core/format/bytes';
import { formatCount } from '../core/format/numbers';
import { expect, signedInAs, test } from './fixtures';
import { scanInEachPalette } from './page-states';
import { administratorWithRole, openConsoleAt } from './shell-helpers';
import { standIn } from './stand-in';

// The save panel in a plain browser: the service's save status from the stand-in and the
// pointer to the desktop app; the host's controls are absent.
const STATUS_PATH = '/api/media-archive/status';
const GIB = 1024 ** 3;
const HINT = "Saving is done by the VarnelTeam desktop app on an admin's computer; open it there to choose the folder.";

const panelOf = (page: Page) => page.getByRole('region', { name: 'Save to this computer' });

interface ServiceStatus {
  pendingRecordings: number;
  pendingRecordingBytes: number;
  pendingScreenshotFiles: number;
  serverFreeBytes: number;
  serverTotalBytes: number;
}

function statusAnswer(page: Page): Promise<ServiceStatus> {
  return page
    .waitForResponse((r) => new URL(r.url()).pathname === STATUS_PATH && r.ok())
    .then((r) => r.json() as Promise<ServiceStatus>);
}

/** An instant some hours ago, in the service's form. */
const hoursAgo = (hours: number) => new Date(Date.now() - hours * 3_600_000).toISOString().replace(/\.\d{3}Z$/, 'Z');

test('the panel shows the service save status and points to the desktop app', async ({ page }) => {
  await standIn.setMediaStatus({
    serverFreeBytes: 60 * GIB,
    serverTotalBytes: 250 * GIB,
    lastSavedUtc: null,
    oldestPendingUtc: hoursAgo(2),
  });
  const answer = statusAnswer(page);
  await openConsoleAt(page, '/screenshots');
  const body = await answer;
  const panel = panelOf(page);
  await expect(panel.locator('.vt-save-panel__status')).toHaveText(
    `Waiting to be saved: ${formatCount(body.pendingRecordings)} recordings (${formatBytes(body.pendingRecordingBytes)}) ` +
      `and ${formatCount(body.pendingScreenshotFiles)} screenshots. Last saved: never. ` +
      'Server space free: 60 GB of 250 GB. Saved files are removed from the server 24 hours after they were captured.',
  );
  await expect(panel).toContainText(HINT);
  await expect(panel.getByRole('button')).toHaveCount(0);
  await expect(panel.getByRole('checkbox')).toHaveCount(0);
  // Files wait and nobody chose a folder here.
  expect(body.pendingRecordings + body.pendingScreenshotFiles).toBeGreaterThan(0);
  await expect(panel).toHaveAttribute('data-tone', 'amber');
});

test('the panel stands on the Recordings page too, and a saved device is named', async ({ page }) => {
  await standIn.setMediaStatus({ lastSavedUtc: '2026-03-03T09:05:00Z', lastSavedDevice: 'ADMIN-PC' });
  await openConsoleAt(page, '/recordings');
  await expect(panelOf(page)).toContainText(/Last saved: \S.* on ADMIN-PC\./);
});

test('in a plain browser the status refreshes every 60 seconds', async ({ page }) => {
  // The page's clock stands still unless the test moves it.
  const start = new Date('2026-12-15T09:00:00Z');
  await page.clock.install({ time: start });
  await page.clock.pauseAt(new Date(start.getTime() + 1_000));
  await signedInAs(page, administratorWithRole('SuperAdministrator'));
  await page.goto('/screenshots');
  // React reveals lazily loaded code after a short timer: step the stopped clock until the
  // panel stands, so its 60-second timer starts within the last step.
  const panel = panelOf(page);
  await expect(async () => {
    await page.clock.runFor(100);
    await expect(panel).toContainText('Waiting to be saved', { timeout: 200 });
  }).toPass();
  await expect.poll(() => standIn.calls(STATUS_PATH)).toBe(1);

  await standIn.setMediaStatus({ intakePaused: true, serverFreeBytes: GIB, serverTotalBytes: 250 * GIB });
  await page.clock.runFor(59_000);
  expect(await standIn.calls(STATUS_PATH)).toBe(1);
  await expect(panel).not.toContainText('low on space');

  await page.clock.runFor(1_000);
  await expect(panel).toContainText(
    'The server is low on space (1.0 GB free), so new recordings and screenshots are paused on the employee computers. Save and clear to resume.',
  );
  await expect(panel).toHaveAttribute('data-tone', 'red');
  expect(await standIn.calls(STATUS_PATH)).toBe(2);

  await page.clock.runFor(60_000);
  await expect.poll(() => standIn.calls(STATUS_PATH)).toBe(3);
});

test('a status the service refuses leaves "Loading…"', async ({ page }) => {
  await standIn.failNext(STATUS_PATH, 1, 500, { message: 'down' });
  await openConsoleAt(page, '/screenshots');
  await expect.poll(() => standIn.calls(STATUS_PATH)).toBe(1);
  await expect(panelOf(page).locator('.vt-save-panel__status')).toHaveText('Loading…');
  await expect(panelOf(page)).toHaveAttribute('data-tone', 'green');
});

const views = [
  {
    name: 'save-panel-waiting',
    overrides: { serverFreeBytes: 60 * GIB, serverTotalBytes: 250 * GIB, oldestPendingUtc: hoursAgo(2) },
  },
  {
    name: 'save-panel-low-space',
    overrides: { intakePaused: true, serverFreeBytes: 2 * GIB, serverTotalBytes: 250 * GIB },
  },
  {
    name: 'save-panel-overdue',
    overrides: { oldestPendingUtc: hoursAgo(30) },
  },
];

scanInEachPalette(
  'the panel',
  views.map((view) => ({
    name: view.name,
    scope: '.vt-save-panel',
    async reach(page: Page) {
      await standIn.setMediaStatus(view.overrides);
      await openConsoleAt(page, '/screenshots');
      await expect(panelOf(page)).toContainText('Waiting to be saved');
    },
  })),
);
