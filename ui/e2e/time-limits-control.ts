// The stand-in's time-limit controls and the steps the time-limit end-to-end tests share.
import type { Locator, Page } from '@playwright/test';
import { expect } from './fixtures';
import { fleet, type FleetMachine } from './hub-control';
import { openDrawerTab } from './machine-drawer-tab';
import { openConsoleAt } from './shell-helpers';
import { control } from './stand-in';

export const timeLimits = {
  /** The machine has used exactly this much of the limit's current period; its simulated use pauses. */
  async setUsed(vmId: string, ruleId: string, secondsUsed: number): Promise<void> {
    await control('POST', `timed-access/${encodeURIComponent(vmId)}/${encodeURIComponent(ruleId)}/used`, {
      secondsUsed,
    });
  },
};

/** The seed gives the first three machines limits of their own; an offline machine uses no time. */
export async function quietMachine(): Promise<FleetMachine> {
  const machines = await fleet();
  const found = machines.slice(3).find((m) => m.status === 'Offline');
  if (!found) throw new Error('the stand-in has no offline machine without limits of its own');
  return found;
}

export const drawerOf = (page: Page) => page.locator('.vt-drawer[role="dialog"]');

/** The Virtual Machines page with the machine's Time Limits tab open and loaded. */
export async function openLimitsTab(page: Page, machine: FleetMachine): Promise<Locator> {
  const drawer = await openDrawerTab(page, machine.id, 'Time Limits');
  const tab = drawer.getByRole('region', { name: 'Time limits' });
  await expect(tab).not.toHaveAttribute('aria-busy', 'true');
  return tab;
}

/** The card of a limit in the tab, by its display name. */
export const limitCard = (tab: Locator, name: string) =>
  tab.locator('li.vt-limit').filter({ has: tab.page().getByText(name, { exact: true }) });

/** The Policies page's card of the limits for every computer, loaded. */
export async function openEveryComputerCard(page: Page, role = 'SuperAdministrator'): Promise<Locator> {
  await openConsoleAt(page, '/policies', role);
  const card = page.getByRole('region', { name: 'Website & app time limits — every computer' });
  await expect(card).not.toHaveAttribute('aria-busy', 'true');
  return card;
}

/** A row of the every-computer card, by its display name. */
export const limitRow = (card: Locator, name: string) =>
  card.locator('li.vt-limit-row').filter({ has: card.page().getByText(name, { exact: true }) });
