// The Policies page's website and GitHub filter card against the stand-in: the check
// of typed entries holding a save back, a save that sticks, and the write-only token.
import type { Page } from '@playwright/test';
import { expect, test } from './fixtures';
import { guard } from './guard-control';
import { hub } from './hub-control';
import { openDrawerTab } from './machine-drawer-tab';
import { openConsoleAt } from './shell-helpers';

test.beforeEach(async () => {
  await hub.simulation(false);
});

const card = (page: Page) => page.getByRole('region', { name: 'Website & GitHub filter' });

async function openCard(page: Page, role = 'SuperAdministrator') {
  await openConsoleAt(page, '/policies', role);
  await expect(card(page).getByLabel('Blocked websites')).toBeVisible();
}

test('a malformed entry holds the save back; a fixed list saves and stays', async ({ page }) => {
  await openCard(page);
  const blocked = card(page).getByLabel('Blocked websites');
  const save = card(page).getByRole('button', { name: 'Save filter' });
  await expect(save).toBeDisabled();
  await blocked.fill('facebook.com\ntiktok.com\nnews');
  await expect(card(page).getByText('— missing the ending, e.g. .com')).toBeVisible();
  await expect(save).toBeDisabled();
  await blocked.fill('facebook.com\ntiktok.com\nyoutub.com');
  await expect(card(page).getByText('— did you mean youtube.com?')).toBeVisible();
  await save.click();
  await expect(card(page).getByText('Saved. Machines pick it up within a few minutes.')).toBeVisible();
  await page.reload();
  await expect(card(page).getByLabel('Blocked websites')).toHaveValue('facebook.com\ntiktok.com\nyoutub.com');
});

test('a token is set and cleared, and never shown back', async ({ page }) => {
  const secret = 'github_pat_11AAAAAAA0_e2eSecretValue';
  await openCard(page);
  const input = card(page).getByLabel('GitHub organization token');
  await expect(card(page).getByText('Not configured')).toBeVisible();
  await input.fill(secret);
  await card(page).getByRole('button', { name: 'Save token' }).click();
  await expect(card(page).getByText('Token saved.')).toBeVisible();
  await expect(card(page).getByText(/^Configured/)).toBeVisible();
  await expect(input).toHaveValue('');
  await page.reload();
  await expect(card(page).getByText(/^Configured/)).toBeVisible();
  expect(await page.content()).not.toContain(secret);
  page.once('dialog', (d) => void d.accept());
  await card(page).getByRole('button', { name: 'Clear', exact: true }).click();
  await expect(card(page).getByText('Token cleared.')).toBeVisible();
  await expect(card(page).getByText('Not configured')).toBeVisible();
});

test('only a super administrator sees the token panel', async ({ page }) => {
  await openCard(page, 'Administrator');
  await expect(card(page).getByLabel('GitHub organization token')).toHaveCount(0);
});

async function openGuardTab(page: Page, index: number) {
  const drawer = await openDrawerTab(page, index, 'Guard');
  return drawer.getByRole('region', { name: 'GitHub Guard & controls' });
}

test('the guard tab saves Enforce, then approves an account typed as a profile address', async ({ page }) => {
  const panel = await openGuardTab(page, 1);
  await panel.getByRole('button', { name: 'Enforce (block)' }).click();
  await panel.getByRole('switch', { name: /^GitHub account restriction/ }).check();
  await panel.getByRole('button', { name: 'Save guard policy' }).click();
  await expect(panel.getByText('Saved', { exact: true })).toBeVisible();
  const accounts = panel.getByRole('group', { name: 'Approved GitHub accounts' });
  await accounts.getByLabel('GitHub username').fill('dev--x');
  await accounts.getByRole('button', { name: 'Add' }).click();
  await expect(accounts.getByText(/^Not a valid GitHub username/)).toBeVisible();
  await accounts.getByLabel('GitHub username').fill('https://github.com/New-Dev/');
  await accounts.getByLabel('GitHub username').press('Enter');
  await expect(accounts.getByText('Unsaved changes — press “Save accounts”.')).toBeVisible();
  await accounts.getByRole('button', { name: 'Save accounts' }).click();
  await expect(accounts.getByText('Saved — reaches the computer within about 5 minutes.')).toBeVisible();
  await expect(accounts.getByText('new-dev', { exact: true })).toBeVisible();
  await expect(accounts.getByRole('button', { name: 'Remove new-dev' })).toBeVisible();
});

test('a machine filter saved elsewhere since loading gets the stale text and keeps the edits', async ({ page }) => {
  const panel = await openGuardTab(page, 2);
  const blocked = panel.getByLabel(/^Blocked websites/);
  await blocked.fill('mine.example.com');
  await guard.changeMachineFilterElsewhere(2, ['theirs.example.com']);
  await panel.getByRole('button', { name: 'Save guard policy' }).click();
  await expect(
    panel.getByText(
      'This policy was changed by someone else since you loaded it. Reload it and make your changes again.',
    ),
  ).toBeVisible();
  await expect(blocked).toHaveValue('mine.example.com');
});
