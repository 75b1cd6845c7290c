import type { Locator, Page } from '@playwright/test';
import { formatBytes } from '../core/format/bytes';
import { expect, test } from './fixtures';
import { fleet, hub, type FleetMachine } from './hub-control';
import { scanInEachPalette, type PageState } from './page-states';
import { openConsoleAt } from './shell-helpers';
import { standInOrigin } from './stand-in';
import { fakeDesktopHost } from './desktop-host-fake';

// The Screen Recordings page, its player and its deletions against the stand-in, with the
// recordings each test lays out through the stand-in's media control.

const SMALL = 300 * 1024;

interface MediaItem {
  id: string;
  kind: string;
  sizeBytes: number;
  virtualMachineId: string;
  employeeName: string;
}

async function control(path: string, body?: unknown): Promise<unknown> {
  const response = await fetch(`${standInOrigin}/__test/${path}`, {
    method: body === undefined ? 'GET' : 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  if (!response.ok) throw new Error(`${path}: ${response.status} ${await response.text()}`);
  return response.json();
}

/** Replaces every recording and screenshot with `count` recordings on the fleet's first machine. */
async function recordingsOnFirstMachine(count: number, sizeBytes = SMALL): Promise<FleetMachine> {
  await control('media/set', { recordings: count, recordingBytes: sizeBytes, machines: 1 });
  const first = (await fleet())[0];
  if (!first) throw new Error('the stand-in has no machines');
  return first;
}

async function heldRecordings(vmId: string): Promise<MediaItem[]> {
  const state = (await control('media/state')) as { pending: MediaItem[]; saved: MediaItem[] };
  return [...state.pending, ...state.saved].filter((i) => i.kind === 'Recording' && i.virtualMachineId === vmId);
}

const list = (scope: Page | Locator) => scope.locator('section[aria-label="Screen recordings"]');
const rows = (scope: Page | Locator) => scope.locator('ul[aria-label="Recordings"] > li');
const heading = (scope: Page | Locator) => list(scope).locator('h3');
const player = (page: Page) => page.getByRole('dialog', { name: /^Recording from / });

async function openRecordingsOf(page: Page, machine: FleetMachine): Promise<void> {
  await openConsoleAt(page, '/recordings');
  await page.locator('.vt-employee-list').getByRole('button', { name: machine.employeeName }).first().click();
  await expect(page.getByRole('heading', { level: 3, name: machine.employeeName })).toBeVisible();
  await expect(rows(page).first()).toBeVisible();
}

test.beforeEach(async () => {
  await hub.simulation(false);
});

test('pages through an employee recordings, plays one and deletes the one playing', async ({ page }) => {
  const machine = await recordingsOnFirstMachine(150);
  await openRecordingsOf(page, machine);
  await expect(rows(page)).toHaveCount(100);
  await expect(heading(page)).toHaveText(/^SCREEN RECORDINGS · 150 · .+ on this page$/);

  await page
    .getByRole('navigation', { name: 'recordings pages (top)' })
    .getByRole('button', { name: 'Page 2' })
    .click();
  await expect(rows(page)).toHaveCount(50);

  await rows(page).first().getByRole('button', { name: 'Play' }).click();
  const video = player(page).locator('video');
  await expect(video).toBeVisible();
  // The video really plays: its time moves on.
  await expect
    .poll(() => video.evaluate((v: HTMLVideoElement) => v.currentTime), { timeout: 10_000 })
    .toBeGreaterThan(0.3);
  await expect(rows(page).first()).toHaveClass(/vt-recording--playing/);

  // The recording goes while it plays: the player stands over the list, so its row's button is
  // pressed through it, as a deletion arriving from elsewhere would.
  await rows(page)
    .first()
    .getByRole('button', { name: /^Delete recording from / })
    .dispatchEvent('click');
  const dialog = page.getByRole('dialog', { name: 'Delete recording' });
  await dialog.getByRole('button', { name: 'Delete recording' }).click();
  await expect(player(page)).toHaveCount(0);
  await expect(page.getByText(`Recording deleted · ${formatBytes(SMALL)} freed.`)).toBeVisible();
  await expect(rows(page)).toHaveCount(49);
  expect(await heldRecordings(machine.id)).toHaveLength(149);
  // The video's object URL went with the player.
  expect(await page.evaluate(() => document.querySelectorAll('video').length)).toBe(0);
});

test('deletes a selection after confirming its count and size', async ({ page }) => {
  const machine = await recordingsOnFirstMachine(5);
  await openRecordingsOf(page, machine);
  await rows(page).nth(0).getByRole('checkbox').check();
  await rows(page).nth(2).getByRole('checkbox').check();
  const bar = page.getByRole('region', { name: 'Selection' });
  await expect(bar).toHaveText(new RegExp(`^2 recordings selected · ${formatBytes(2 * SMALL)}`));
  await bar.getByRole('button', { name: 'Delete selected' }).click();

  const dialog = page.getByRole('dialog', { name: 'Delete 2 selected recordings' });
  await expect(dialog).toContainText('Recordings2');
  await expect(dialog).toContainText(`Employee${machine.employeeName}`);
  await expect(dialog).toContainText(`Storage freed${formatBytes(2 * SMALL)}`);
  await expect(dialog).toContainText(
    'All 2 recordings and their video files are permanently deleted. This cannot be undone. Recordings uploaded after you opened this dialog are not included.',
  );
  await dialog.getByRole('button', { name: 'Delete 2 recordings' }).click();
  await expect(page.getByText(`Deleted 2 recordings · ${formatBytes(2 * SMALL)} freed.`)).toBeVisible();
  await expect(rows(page)).toHaveCount(3);
  await expect(bar).toHaveCount(0);
});

test('Save & Clear saves the employee recordings, clears them from the server and reloads the list', async ({
  page,
}) => {
  const machine = await recordingsOnFirstMachine(3);
  await page.addInitScript(fakeDesktopHost, { folder: 'C:\\Archive', deviceName: 'E2E-PC' });
  await openRecordingsOf(page, machine);
  await list(page).getByRole('button', { name: 'Save & Clear' }).click();
  const dialog = page.getByRole('dialog', { name: `Save & clear ${machine.employeeName}` });
  await dialog.getByRole('button', { name: 'Save & Clear' }).click();
  await expect(
    list(page)
      .getByRole('status')
      .filter({ hasText: /^Saved \d+ file\(s\) to C:\\Archive\./ }),
  ).toContainText('Removed 3 recording(s)');
  await expect(page.getByText('No recordings yet')).toBeVisible();
  expect(await heldRecordings(machine.id)).toHaveLength(0);
});

test("the machine drawer's Recordings tab lists that machine's recordings", async ({ page }) => {
  const machine = await recordingsOnFirstMachine(4);
  await openConsoleAt(page, '/vms');
  await page
    .locator(`tr[data-machine="${machine.id}"]`)
    .getByRole('button', { name: /^Details of / })
    .click();
  const drawer = page.locator('.vt-drawer[role="dialog"]');
  await drawer.getByRole('tab', { name: 'Recordings' }).click();
  await expect(rows(drawer)).toHaveCount(4);
  await expect(heading(drawer)).toHaveText(`SCREEN RECORDINGS · 4 · ${formatBytes(4 * SMALL)}`);
  await rows(drawer).first().getByRole('button', { name: 'Play' }).click();
  await expect(player(page).locator('video')).toBeVisible();
  await page.keyboard.press('Escape');
  await expect(player(page)).toHaveCount(0);
  await expect(drawer).toBeVisible();
});

const BOTH_SIZES = [{ width: 1024, height: 700 }];

async function pageWithRecordings(page: Page): Promise<void> {
  const machine = await recordingsOnFirstMachine(6);
  await openRecordingsOf(page, machine);
  await rows(page).nth(1).getByRole('checkbox').check();
}

const states: PageState[] = [
  { name: 'recordings', alsoAt: BOTH_SIZES, reach: pageWithRecordings },
  {
    name: 'recordings-player',
    alsoAt: BOTH_SIZES,
    scope: '[role="dialog"]',
    async reach(page) {
      await pageWithRecordings(page);
      await rows(page).first().getByRole('button', { name: 'Play' }).click();
      await expect(player(page).locator('video')).toBeVisible();
    },
  },
  {
    name: 'recordings-delete-one',
    alsoAt: BOTH_SIZES,
    scope: '[role="dialog"]',
    async reach(page) {
      await pageWithRecordings(page);
      await rows(page)
        .first()
        .getByRole('button', { name: /^Delete recording from / })
        .click();
      await expect(page.getByRole('dialog', { name: 'Delete recording' })).toBeVisible();
    },
  },
  {
    name: 'recordings-delete-selected',
    alsoAt: BOTH_SIZES,
    scope: '[role="dialog"]',
    async reach(page) {
      await pageWithRecordings(page);
      await page.getByRole('region', { name: 'Selection' }).getByRole('button', { name: 'Delete selected' }).click();
      await expect(page.getByRole('dialog', { name: 'Delete 1 selected recording' })).toBeVisible();
    },
  },
];

scanInEachPalette('the Screen Recordings page', states);
