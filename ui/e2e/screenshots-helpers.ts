// What the Screenshots page's end-to-end specs share: a known set of screenshots and the page's parts.
import type { Locator, Page } from '@playwright/test';
import { longDate } from '../media/screenshots/date-range';
import { expect, test } from './fixtures';
import { fleet, type FleetMachine } from './hub-control';
import { openConsoleAt } from './shell-helpers';
import { standInOrigin } from './stand-in';

// The first machine's screenshots are replaced by a known set, 120 on one local day and 30 on the
// day before, newest first: page 1 holds 100 of the later day, page 2 its last 20 and the earlier day.

export const LATER_DAY = '2026-12-10';
export const EARLIER_DAY = '2026-12-09';

/** `count` screenshots 7 s apart from 09:00 local time on the date. */
function run(date: string, count: number, tag: string) {
  const [y, m, d] = date.split('-').map(Number) as [number, number, number];
  const start = new Date(y, m - 1, d, 9, 0, 0).getTime();
  return Array.from({ length: count }, (_, i) => ({
    kind: 'Screenshot',
    key: `shots/e2e/${tag}-${String(i).padStart(3, '0')}.jpg`,
    capturedUtc: new Date(start + i * 7_000).toISOString().replace(/\.\d{3}Z$/, 'Z'),
  }));
}

export async function testControl(route: string, body: unknown): Promise<void> {
  const answer = await fetch(`${standInOrigin}/__test/${route}`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(body),
  });
  if (!answer.ok) throw new Error(`${route}: ${answer.status} ${await answer.text()}`);
}

/** Gives the first machine exactly the known set; answers the machine. */
export async function knownScreenshots(): Promise<FleetMachine> {
  const first = (await fleet())[0];
  if (!first) throw new Error('the stand-in has no machines');
  const items = [...run(LATER_DAY, 120, 'later'), ...run(EARLIER_DAY, 30, 'earlier')].map((item) => ({
    ...item,
    virtualMachineId: first.id,
  }));
  await test.step('the known screenshots', () => testControl('media/items', { replace: true, items }));
  return first;
}

/** One more screenshot of the machine, captured on the earlier day. */
export async function oneMoreScreenshot(machine: FleetMachine): Promise<void> {
  const [item] = run(EARLIER_DAY, 1, 'extra');
  await testControl('media/items', { items: [{ ...item, virtualMachineId: machine.id }] });
}

export const workstation = (page: Page) => page.locator('.vt-shots__workstation');
export const headerCount = (page: Page) => page.locator('.vt-shots__heading');
export const viewer = (page: Page) => page.getByRole('dialog', { name: 'Screenshot viewer' });
export const daySection = (page: Page, date: string) => page.getByRole('region', { name: longDate(date), exact: true });

/** Opens the page, where the first machine's employee is listed first and so shown, and waits for its counts. */
export async function openScreenshots(page: Page, machine: FleetMachine, total = 150): Promise<void> {
  await test.step('the console at /screenshots', () => openConsoleAt(page, '/screenshots'));
  await expect(page.locator('.vt-employee-heading__name')).toHaveText(machine.employeeName);
  await expect(headerCount(page)).toHaveText(`TASK SCREENSHOTS · ${total}`);
}

/** The tile at that place on the page, once its image is drawn (a tile opens only then). */
export async function drawnTile(page: Page, index: number): Promise<Locator> {
  const tile = page.locator('.vt-shots__tile').nth(index);
  await expect
    .poll(() => tile.locator('img').evaluate((img) => (img as HTMLImageElement).naturalWidth))
    .toBeGreaterThan(0);
  return tile.locator('.vt-shots__frame');
}
