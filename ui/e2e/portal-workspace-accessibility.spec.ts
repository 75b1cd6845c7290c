// Every tab of the employee workspace, its pop-ups and its narrow navigation, scanned in
// both palettes and at the small window too.
import type { Page } from '@playwright/test';
import { expect } from './fixtures';
import { scanInEachPalette, type PageState } from './page-states';
import { employeeOn, onlineMachine, openWorkspace, workspaceFrame } from './portal-workspace-helpers';

const SMALL = [{ width: 1024, height: 700 }];

async function openOn(page: Page, tab: string | null): Promise<void> {
  await openWorkspace(page, await employeeOn(await onlineMachine()));
  const frame = workspaceFrame(page);
  if (tab !== null) await frame.tab(tab).click();
  await expect(page.getByText('Loading…')).toHaveCount(0);
}

const tabs: PageState[] = [
  { tab: null, name: 'workspace-overview', ready: 'Your profile' },
  { tab: 'My Activity', name: 'workspace-activity', ready: 'Top applications' },
  { tab: 'Schedule', name: 'workspace-schedule', ready: 'Take a Break' },
  { tab: 'Consent & Privacy', name: 'workspace-consent', ready: 'Monitoring consent' },
  { tab: 'Profile', name: 'workspace-profile', ready: 'Change password' },
].map(({ tab, name, ready }) => ({
  name,
  alsoAt: SMALL,
  async reach(page: Page) {
    await openOn(page, tab);
    await expect(page.getByText(ready, { exact: true }).first()).toBeVisible();
  },
}));

scanInEachPalette('employee workspace', [
  ...tabs,
  {
    name: 'workspace-on-a-break-with-the-bell-open',
    alsoAt: SMALL,
    async reach(page) {
      await openOn(page, 'Schedule');
      await page.getByRole('button', { name: 'Take a Break' }).click();
      await expect(page.getByText('You are on a break.')).toBeVisible();
      await workspaceFrame(page).bell.click();
      await expect(page.getByRole('dialog', { name: 'Status' })).toBeVisible();
    },
  },
  {
    name: 'workspace-search-open',
    alsoAt: SMALL,
    async reach(page) {
      await openOn(page, null);
      await workspaceFrame(page).search.fill('pro');
      await expect(page.getByRole('listbox', { name: 'Pages and actions' })).toBeVisible();
    },
  },
  {
    name: 'workspace-narrow-navigation-open',
    viewport: { width: 700, height: 800 },
    async reach(page) {
      await openOn(page, null);
      await page.getByRole('button', { name: 'Open navigation' }).click();
      await expect(workspaceFrame(page).tab('Overview')).toBeFocused();
    },
  },
]);
