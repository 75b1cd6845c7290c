import type { Page } from '@playwright/test';
import { consoleFrame, expect, test } from './fixtures';
import { fleet, hub } from './hub-control';
import { security } from './security-control';
import { openConsoleAt } from './shell-helpers';

// The Security Center against the stand-in: violations raised through test control
// on a machine of the fleet, released by the panel or by the stand-in's clock.

test.beforeEach(async () => {
  await hub.simulation(false);
});

const rowOf = (page: Page, detail: string) =>
  page.locator('.vt-security__row').filter({ has: page.getByText(detail, { exact: true }) });

async function machine(index: number) {
  const m = (await fleet())[index];
  if (!m) throw new Error(`the stand-in has no machine ${index}`);
  return m;
}

test('a raised lock shows in the bell and the panel, and its timer releases it on time', async ({ page }) => {
  const m = await machine(0);
  await security.raise({
    virtualMachineId: m.id,
    lock: true,
    snapshot: true,
    detail: 'Stopped the agent service by hand.',
  });
  await openConsoleAt(page, '/security');
  const row = rowOf(page, 'Stopped the agent service by hand.');
  await expect(row).toContainText('LOCKED');
  await expect(row).toContainText(m.employeeName);
  // Snapshots are fetched only for rows in view.
  await row.scrollIntoViewIfNeeded();
  const thumb = row.getByRole('img', { name: 'Snapshot taken at the moment of the tamper attempt' });
  await expect(thumb).toBeVisible();
  expect(await thumb.evaluate((img: HTMLImageElement) => img.naturalWidth)).toBeGreaterThan(0);
  await thumb.click();
  await expect(page.getByRole('dialog', { name: 'Tamper snapshot' })).toBeVisible();
  await page.getByRole('dialog', { name: 'Tamper snapshot' }).click();
  await expect(page.getByRole('dialog', { name: 'Tamper snapshot' })).toHaveCount(0);

  await consoleFrame(page).bell.click();
  await expect(consoleFrame(page).panel).toContainText('locked for a tamper violation');
  await consoleFrame(page).title.click();

  await row.getByRole('button', { name: 'Put a timer' }).click();
  const dialog = page.getByRole('dialog');
  await dialog.getByRole('radio', { name: '15 min' }).check();
  await dialog.getByRole('button', { name: 'Set timer' }).click();
  await expect(dialog).toHaveCount(0);
  await expect(row).toContainText(/AUTO-RELEASE 1[45]m/);
  await expect(row.getByRole('button', { name: 'Put a timer' })).toHaveCount(0);

  expect((await security.advance(14)).released).toBe(0);
  await page.getByRole('button', { name: 'Refresh violations' }).click();
  await expect(row).toContainText('LOCKED');
  expect((await security.advance(1)).released).toBe(1);
  await page.getByRole('button', { name: 'Refresh violations' }).click();
  await expect(row).toHaveCount(0);
});

test('Unfreeze lifts a lock and Clear clears a violation without one', async ({ page }) => {
  const m = await machine(1);
  await security.raise({ virtualMachineId: m.id, lock: true, detail: 'Ran the agent uninstaller from a script.' });
  await security.raise({ virtualMachineId: m.id, type: 'SomethingNew', detail: 'Something unusual.' });
  await openConsoleAt(page, '/security');

  const locked = rowOf(page, 'Ran the agent uninstaller from a script.');
  await locked.getByRole('button', { name: 'Unfreeze' }).click();
  await expect(page.getByRole('dialog')).toContainText("Release this machine's lockout now?");
  await page.getByRole('dialog').getByRole('button', { name: 'Unfreeze' }).click();
  await expect(locked).toHaveCount(0);

  const plain = rowOf(page, 'Something unusual.');
  await expect(plain).toContainText('SomethingNew');
  await plain.getByRole('button', { name: 'Clear' }).click();
  await page.getByRole('dialog').getByRole('button', { name: 'Clear' }).click();
  await expect(plain).toHaveCount(0);

  await page.getByRole('checkbox', { name: 'Include cleared violations' }).check();
  await expect(rowOf(page, 'Ran the agent uninstaller from a script.')).toContainText('CLEARED');
});
