import type { Page } from '@playwright/test';
import { expect } from './fixtures';
import { approvals } from './approvals-control';
import { fleet } from './hub-control';
import { scanInEachPalette, type PageState } from './page-states';
import { openDrawerTab } from './machine-drawer-tab';

// The drawer's Software and Transfers tabs with held requests, in both palettes.

const DRAWER = '.vt-drawer[role="dialog"]';

async function openTab(page: Page, tab: 'Software' | 'Transfers'): Promise<void> {
  const first = (await fleet())[0];
  if (!first) throw new Error('the stand-in has no machines');
  if (tab === 'Software') {
    await approvals.holdInstall({ virtualMachineId: first.id, processName: 'SteamSetup.exe', snapshot: true });
  } else {
    await approvals.holdFile({ virtualMachineId: first.id, fileName: 'Q3-forecast-final.zip', snapshot: true });
    await approvals.holdFile({ virtualMachineId: first.id, fileName: 'source-backup.tar.gz', status: 'Used' });
    await approvals.holdFile({ virtualMachineId: first.id, fileName: 'customer-export.7z', status: 'Expired' });
  }
  const drawer = await openDrawerTab(page, first.id, tab);
  await expect(drawer.getByRole('button', { name: 'Approve' }).first()).toBeVisible();
  await expect(drawer.locator('.vt-held__snapshot img').first()).toBeVisible();
}

const states: PageState[] = [
  {
    name: 'machines-drawer-software',
    scope: DRAWER,
    alsoAt: [{ width: 1024, height: 700 }],
    async reach(page) {
      await openTab(page, 'Software');
      await expect(page.locator(DRAWER).getByRole('list', { name: 'Installed apps' })).toBeVisible();
    },
  },
  {
    name: 'machines-drawer-transfers',
    scope: DRAWER,
    alsoAt: [{ width: 1024, height: 700 }],
    async reach(page) {
      await openTab(page, 'Transfers');
      await expect(page.locator(DRAWER).getByText('sent', { exact: true })).toBeVisible();
    },
  },
];

scanInEachPalette('The software and transfers tabs', states);
