// The stand-in's retention controls and the steps the retention end-to-end tests share.
import type { Page } from '@playwright/test';
import { expect } from './fixtures';
import { fleet, type FleetMachine } from './hub-control';
import { openConsoleAt } from './shell-helpers';
import { control } from './stand-in';

export const retention = {
  /** Adds `count` items of a kind to one machine (the fleet's first unless named), the newest `hoursOld` old. */
  async addAgedItems(
    kind: 'Recording' | 'Screenshot',
    count: number,
    options: { hoursOld?: number; saved?: boolean; vmId?: string } = {},
  ): Promise<{ added: number; vmId: string }> {
    const response = await control('POST', 'retention/aged-items', { kind, count, ...options });
    return (await response.json()) as { added: number; vmId: string };
  },
  /** The pace of the background deletions started from now on. */
  async setJobPace(batchSize: number, pauseMs: number): Promise<void> {
    await control('POST', 'retention/job-pace', { batchSize, pauseMs });
  },
  /** The next background deletion stops as failed after that many items. */
  async failNextJob(afterItems: number, error: string): Promise<void> {
    await control('POST', 'retention/fail-next-job', { afterItems, error });
  },
  /** Runs the cleanup now. */
  async sweep(): Promise<void> {
    await control('POST', 'retention/sweep');
  },
};

export const escaped = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

/** The Screenshots page with the employee of the machine shown. */
export async function screenshotsOf(page: Page, machine: FleetMachine): Promise<void> {
  await openConsoleAt(page, '/screenshots');
  await page
    .locator('.vt-employee-list')
    .getByRole('button', { name: new RegExp(`^${escaped(machine.employeeName)}`) })
    .click();
  await expect(page.getByRole('heading', { name: /^TASK SCREENSHOTS · / })).toBeVisible();
}

export async function machineAt(index: number): Promise<FleetMachine> {
  const machine = (await fleet())[index];
  if (!machine) throw new Error(`the stand-in has no machine ${index}`);
  return machine;
}
