import type { Page } from '@playwright/test';
import { LIVE_VIEW_ARGS } from './chromium-args.mjs';
import { expect, test } from './fixtures';
import { knownFleet } from './hub-control';
import { scanInEachPalette, type PageState } from './page-states';
import { openConsoleAt } from './shell-helpers';

// The Live Monitoring page's states in both palettes, with real pictures in the watched tiles.

test.use({ launchOptions: { executablePath: '/usr/bin/chromium', args: [...LIVE_VIEW_ARGS] } });

const SMALL = { width: 1024, height: 700 };

async function grid(page: Page): Promise<void> {
  await knownFleet();
  await openConsoleAt(page, '/live');
  await expect(page.locator('[data-tile-state="ready"]')).toHaveCount(5);
  await expect(page.getByRole('group', { name: 'Pages' })).toContainText('1–5 of 40');
}

async function tabs(page: Page): Promise<void> {
  await grid(page);
  await page.getByRole('button', { name: 'Tabs' }).click();
  await expect(page.getByText('No VMs open')).toBeVisible();
}

async function tabsOpen(page: Page): Promise<void> {
  await tabs(page);
  const openVm = page.getByRole('button', { name: 'Open VM' });
  for (const position of [0, 30]) {
    const fleet = await knownFleet();
    await openVm.click();
    await page
      .getByRole('list', { name: 'Machines to open' })
      .getByRole('button', { name: fleet[position]?.name })
      .click();
  }
  await expect(page.locator('[data-tab]')).toHaveCount(2);
}

async function tabsWithList(page: Page): Promise<void> {
  await tabsOpen(page);
  await page.getByRole('button', { name: 'Open VM' }).click();
  await expect(page.getByRole('list', { name: 'Machines to open' })).toBeVisible();
}

/** The first two tiles watching, with their pictures and the presence that marks them live. */
async function watching(page: Page): Promise<void> {
  await grid(page);
  for (let i = 0; i < 2; i++)
    await page
      .getByRole('button', { name: /^Start viewing/ })
      .first()
      .click();
  const watched = page.locator('[data-tile-state="watching"]');
  await expect(watched).toHaveCount(2, { timeout: 20_000 });
  for (const video of await watched.locator('video').all()) {
    await expect.poll(() => video.evaluate((v: HTMLVideoElement) => v.videoWidth)).toBeGreaterThan(0);
  }
  await expect(page.locator('.vt-tile--live')).toHaveCount(2, { timeout: 15_000 });
}

const states: PageState[] = [
  { name: 'live-monitoring-grid', reach: grid, alsoAt: [SMALL] },
  { name: 'live-monitoring-tabs-empty', reach: tabs, alsoAt: [SMALL] },
  { name: 'live-monitoring-tabs-open', reach: tabsOpen, alsoAt: [SMALL] },
  { name: 'live-monitoring-tabs-list', reach: tabsWithList },
  { name: 'live-monitoring-watching', reach: watching, alsoAt: [SMALL] },
];

scanInEachPalette('the Live Monitoring page', states);
