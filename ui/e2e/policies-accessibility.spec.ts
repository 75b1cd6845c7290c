// The Policies page (global, and a machine chosen from the open selector), the
// maintenance question, and a machine drawer's Policy tab, in both palettes and at the
// narrow window too.
import type { Page } from '@playwright/test';
import { expect } from './fixtures';
import { fleet, type FleetMachine } from './hub-control';
import { scanInEachPalette } from './page-states';
import { openDrawerTab } from './machine-drawer-tab';
import { openConsoleAt } from './shell-helpers';

const SMALL = [{ width: 1024, height: 700 }];

async function openPolicies(page: Page): Promise<void> {
  await openConsoleAt(page, '/policies');
  await expect(page.getByText(/^\d+ of 16 capabilities enabled$/)).toBeVisible();
}

async function machineAt(index: number): Promise<FleetMachine & { vmCode: string }> {
  const machine = (await fleet())[index];
  if (!machine) throw new Error(`the stand-in has no machine ${index}`);
  return machine as FleetMachine & { vmCode: string };
}

scanInEachPalette('monitoring policies', [
  {
    name: 'policies-global',
    alsoAt: SMALL,
    async reach(page) {
      await openPolicies(page);
    },
  },
  {
    name: 'policies-machine-in-maintenance-with-the-selector-open',
    alsoAt: SMALL,
    async reach(page) {
      // Machine 5 has its own policy with maintenance mode on.
      const machine = await machineAt(5);
      await openPolicies(page);
      const selector = page.getByRole('combobox', { name: 'Applies to' });
      await selector.click();
      await page.keyboard.type(machine.vmCode);
      await page.getByRole('option', { name: new RegExp(`— ${machine.vmCode}$`) }).click();
      await expect(page.getByText('This employee has their own policy.')).toBeVisible();
      await expect(page.getByText('Maintenance mode ON — protection suspended.')).toBeVisible();
      await selector.click();
      await expect(page.getByRole('listbox', { name: 'Applies to' })).toBeVisible();
    },
  },
  {
    name: 'policies-maintenance-question',
    scope: '[role="dialog"][aria-modal="true"]',
    alsoAt: SMALL,
    async reach(page) {
      await openPolicies(page);
      await page.getByRole('switch', { name: 'Maintenance mode (release lock)', exact: true }).click();
      await page.getByRole('button', { name: 'Save changes' }).click();
      await expect(page.getByRole('dialog', { name: /Save anyway\?$/ })).toBeVisible();
    },
  },
  {
    name: 'machine-drawer-policy-tab',
    scope: '.vt-drawer[role="dialog"]',
    alsoAt: SMALL,
    async reach(page) {
      const drawer = await openDrawerTab(page, 5, 'Policy');
      await expect(drawer.getByText('This VM has its own policy.')).toBeVisible();
      await expect(drawer.getByRole('button', { name: 'Save changes' })).toBeDisabled();
    },
  },
]);
