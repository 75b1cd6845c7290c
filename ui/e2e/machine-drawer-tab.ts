// Opens a machine's details drawer on the Virtual Machines page, on one of its tabs.
import type { Locator, Page } from '@playwright/test';
import { fleet } from './hub-control';
import { openConsoleAt } from './shell-helpers';

/** `machine`: the machine's id, or its place in the stand-in's fleet. */
export async function openDrawerTab(page: Page, machine: string | number, tab: string): Promise<Locator> {
  const id = typeof machine === 'string' ? machine : (await fleet())[machine]?.id;
  if (id === undefined) throw new Error(`the stand-in has no machine ${machine}`);
  await openConsoleAt(page, '/vms');
  await page
    .getByRole('table', { name: 'Virtual machines' })
    .locator(`tr[data-machine="${id}"]`)
    .getByRole('button', { name: /^Details of / })
    .click();
  const drawer = page.locator('.vt-drawer[role="dialog"]');
  await drawer.getByRole('tab', { name: tab }).click();
  return drawer;
}
