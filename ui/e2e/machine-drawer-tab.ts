// Opens the details drawer of the stand-in's machine at `index` on one of its tabs.
import type { Locator, Page } from '@playwright/test';
import { fleet, type FleetMachine } from './hub-control';
import { openConsoleAt } from './shell-helpers';

export async function openDrawerTab(page: Page, index: number, tab: string): Promise<Locator> {
  const machine = (await fleet())[index] as FleetMachine;
  await openConsoleAt(page, '/vms');
  await page
    .getByRole('table', { name: 'Virtual machines' })
    .locator(`tr[data-machine="${machine.id}"]`)
    .getByRole('button', { name: `Details of ${machine.name}`, exact: true })
    .click();
  const drawer = page.locator('.vt-drawer[role="dialog"]');
  await drawer.getByRole('tab', { name: tab }).click();
  return drawer;
}
