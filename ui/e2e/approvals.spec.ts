import type { Page } from '@playwright/test';
import { expect, test } from './fixtures';
import { approvals } from './approvals-control';
import { fleet, hub } from './hub-control';
import { openDrawerTab } from './machine-drawer-tab';

// The drawer's Software and Transfers tabs against the stand-in: held requests
// are injected through test control on the fleet's first machine.

test.beforeEach(async () => {
  await hub.simulation(false);
});

const drawer = (page: Page) => page.locator('.vt-drawer[role="dialog"]');
const section = (page: Page, heading: string) =>
  drawer(page)
    .locator('section')
    .filter({ has: page.getByRole('heading', { name: heading }) });

async function firstMachine(): Promise<string> {
  const first = (await fleet())[0];
  if (!first) throw new Error('the stand-in has no machines');
  return first.id;
}

test('a held install is approved and another denied, and neither comes back', async ({ page }) => {
  const id = await firstMachine();
  await approvals.holdInstall({ virtualMachineId: id, processName: 'SteamSetup.exe', snapshot: true });
  await approvals.holdInstall({ virtualMachineId: id, processName: 'AnyDesk.exe' });
  await openDrawerTab(page, id, 'Software');
  const waiting = section(page, 'Waiting for approval');
  const steam = waiting.getByRole('listitem', { name: 'SteamSetup.exe' });
  await expect(steam.getByRole('img', { name: 'What was being installed' })).toBeVisible();
  await steam.getByRole('button', { name: 'Approve' }).click();
  await expect(steam).toHaveCount(0);
  await waiting.getByRole('listitem', { name: 'AnyDesk.exe' }).getByRole('button', { name: 'Deny' }).click();
  await expect(waiting.getByRole('listitem', { name: 'AnyDesk.exe' })).toHaveCount(0);
  await expect(
    waiting.getByText('No installs are waiting. New installs on this computer will appear here.'),
  ).toBeVisible();

  // A fresh tab reads the service again.
  await drawer(page).getByRole('button', { name: 'Close details' }).click();
  await page
    .locator(`tr[data-machine="${id}"]`)
    .getByRole('button', { name: /^Details of / })
    .click();
  await drawer(page).getByRole('tab', { name: 'Software' }).click();
  await expect(section(page, 'Waiting for approval').getByText(/^No installs are waiting/)).toBeVisible();
});

test('an approved file moves to the earlier requests as approved; a denied one as denied', async ({ page }) => {
  const id = await firstMachine();
  await approvals.holdFile({ virtualMachineId: id, fileName: 'Q3-forecast-final.zip', sizeBytes: 1536 });
  await approvals.holdFile({ virtualMachineId: id, fileName: 'customer-export.7z', sizeBytes: 1048576 });
  await openDrawerTab(page, id, 'Transfers');
  const waiting = section(page, 'Waiting for approval');
  const earlier = section(page, 'Earlier requests');
  const forecast = waiting.getByRole('listitem', { name: 'Q3-forecast-final.zip' });
  await expect(forecast).toContainText('1.5 KB · zip · to wetransfer.com');
  await forecast.getByRole('button', { name: 'Approve' }).click();
  await expect(earlier.getByRole('listitem', { name: 'Q3-forecast-final.zip' })).toContainText('approved');
  await expect(forecast).toHaveCount(0);

  await waiting.getByRole('listitem', { name: 'customer-export.7z' }).getByRole('button', { name: 'Deny' }).click();
  await expect(earlier.getByRole('listitem', { name: 'customer-export.7z' })).toContainText('denied');
  await expect(waiting.getByText(/^No files are waiting/)).toBeVisible();
});

test('a decision on an install the service denied by itself shows the service text', async ({ page }) => {
  const id = await firstMachine();
  await approvals.holdInstall({ virtualMachineId: id, processName: 'TeamViewer_Setup_x64.exe', heldMinutesAgo: 29 });
  await openDrawerTab(page, id, 'Software');
  const card = section(page, 'Waiting for approval').getByRole('listitem', { name: 'TeamViewer_Setup_x64.exe' });
  await expect(card).toBeVisible();
  expect((await approvals.runTimers(2)).autoDenied).toBeGreaterThanOrEqual(1);
  await card.getByRole('button', { name: 'Approve' }).click();
  await expect(drawer(page).getByRole('alert')).toHaveText(
    'This install was denied automatically: no one decided within the approval timeout.',
  );
  await expect(card.getByRole('button', { name: 'Approve' })).toBeEnabled();
});

test('the installed apps are counted without the removed ones and searched by name or publisher', async ({ page }) => {
  const id = await firstMachine();
  const installed = await approvals.setSoftware(id, 400);
  await openDrawerTab(page, id, 'Software');
  await expect(drawer(page).getByRole('heading', { name: `Installed apps (${installed})` })).toBeVisible();
  const list = drawer(page).getByRole('list', { name: 'Installed apps' });
  // A hundred a page.
  await expect(list.getByRole('listitem')).toHaveCount(Math.min(installed, 100));
  await expect(drawer(page).getByRole('navigation', { name: 'installed apps pages (bottom)' })).toContainText(
    `1–100 of ${installed} installed apps`,
  );
  const search = drawer(page).getByRole('searchbox', { name: 'Search installed apps' });
  await search.fill('  GOOGLE ');
  const names = await list.locator('.vt-apps__name').allTextContents();
  const publishers = await list.locator('.vt-apps__publisher').allTextContents();
  expect(names.length).toBeGreaterThan(0);
  expect(names.length).toBeLessThan(installed);
  names.forEach((name, i) => expect(`${name} ${publishers[i]}`.toLowerCase()).toContain('google'));
  await search.fill('no such application anywhere');
  await expect(drawer(page).getByText('No apps match your search.')).toBeVisible();
});
