// The Security Center with a lock and its snapshot, the timer dialog and the snapshot
// viewer open, in both palettes and at the narrow window too.
import type { Page } from '@playwright/test';
import { expect } from './fixtures';
import { fleet } from './hub-control';
import { scanInEachPalette } from './page-states';
import { security } from './security-control';
import { openConsoleAt } from './shell-helpers';

const SMALL = [{ width: 1024, height: 700 }];

async function lockedMachineShown(page: Page) {
  const first = (await fleet())[0];
  if (!first) throw new Error('the stand-in has no machines');
  await security.raise({
    virtualMachineId: first.id,
    lock: true,
    snapshot: true,
    detail: 'Stopped the agent service.',
  });
  await openConsoleAt(page, '/security');
  await expect(page.getByText('VERIFIED CONTROLS')).toBeVisible();
  const row = page.locator('.vt-security__row').filter({ hasText: 'Stopped the agent service.' });
  // Snapshots are fetched for rows in view only.
  await row.scrollIntoViewIfNeeded();
  await expect(row.getByTitle('Click to enlarge the snapshot taken when the lock engaged')).toBeVisible();
}

scanInEachPalette('security center', [
  { name: 'security-center', alsoAt: SMALL, reach: lockedMachineShown },
  {
    name: 'security-center-timer-dialog',
    alsoAt: SMALL,
    async reach(page) {
      await lockedMachineShown(page);
      await page.getByRole('button', { name: 'Put a timer' }).first().click();
      await expect(page.getByRole('radio', { name: '1 hour' })).toBeChecked();
    },
  },
  {
    name: 'security-center-snapshot-viewer',
    alsoAt: SMALL,
    async reach(page) {
      await lockedMachineShown(page);
      await page
        .locator('.vt-security__row')
        .filter({ hasText: 'Stopped the agent service.' })
        .getByTitle('Click to enlarge the snapshot taken when the lock engaged')
        .click();
      await expect(page.getByRole('dialog', { name: 'Tamper snapshot' })).toBeVisible();
    },
  },
]);
