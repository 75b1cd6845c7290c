// Break notices stack at the top right, below the top bar: they never cover
// its controls, so the bell can be pressed while notices are shown, and the
// panel it opens is not hidden under them.
import type { Page } from '@playwright/test';
import { consoleFrame, expect, signIn, test } from './fixtures';
import { fleet, hub, type FleetMachine } from './hub-control';
import { superAdministrator } from './stand-in';

// The simulation would add and take away notices under the assertions.
test.beforeEach(async () => {
  await hub.simulation(false);
});

interface Box {
  x: number;
  y: number;
  width: number;
  height: number;
}

function overlaps(a: Box, b: Box): boolean {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

function intersection(a: Box, b: Box): Box | null {
  const x = Math.max(a.x, b.x);
  const y = Math.max(a.y, b.y);
  const width = Math.min(a.x + a.width, b.x + b.width) - x;
  const height = Math.min(a.y + a.height, b.y + b.height) - y;
  return width > 0 && height > 0 ? { x, y, width, height } : null;
}

async function box(page: Page, selector: string): Promise<Box> {
  const found = await page.locator(selector).boundingBox();
  if (!found) throw new Error(`${selector} is not drawn`);
  return found;
}

/** As many notices as are ever shown at once, so the stack is as tall as it gets. */
async function fullStackOfNotices(page: Page): Promise<void> {
  const machines = (await fleet()).filter((m) => m.employeeName !== '').slice(0, 4) as FleetMachine[];
  for (const [index, machine] of machines.entries()) {
    await hub.push('BreakChanged', {
      kind: index % 2 === 0 ? 'Started' : 'Overstay',
      virtualMachineId: machine.id,
      who: machine.employeeName,
      startedUtc: new Date().toISOString(),
      plannedDurationSeconds: 900,
      elapsedSeconds: 1200,
    });
  }
  // Under the pointer the notices stand still; it rests elsewhere while they are measured.
  await page.mouse.move(5, 5);
  await expect(page.locator('.break-notice')).toHaveCount(machines.length);
}

for (const size of [
  { width: 1440, height: 900 },
  { width: 1024, height: 700 },
]) {
  test(`at ${size.width}×${size.height} notices stay clear of the top bar and the bell opens its panel over them`, async ({
    page,
  }) => {
    await page.setViewportSize(size);
    const admin = superAdministrator();
    await page.goto('/');
    await signIn(page, admin.email, admin.password);
    await expect.poll(() => hub.statusConnections(), { message: 'the console opens a status connection' }).toBe(1);
    await fullStackOfNotices(page);

    const frame = consoleFrame(page);
    const bar = await box(page, 'header.vt-topbar');
    const notices = await box(page, '.break-notices');
    expect(
      overlaps(notices, bar),
      `notices ${JSON.stringify(notices)} against the top bar ${JSON.stringify(bar)}`,
    ).toBe(false);

    // A real press: no force, so a notice over the bell would take it.
    await frame.bell.click();
    await expect(frame.panel).toBeVisible();
    // Where the panel and the notices share space, the panel is the one drawn on top.
    const panel = await box(page, '.vt-notes');
    const shared = intersection(panel, await box(page, '.break-notices'));
    expect(shared, 'the panel opens where the notices are').not.toBeNull();
    const onTop = await page.evaluate(
      ([x, y]) => document.elementFromPoint(x as number, y as number)?.closest('.vt-notes') !== null,
      [(shared as Box).x + (shared as Box).width / 2, (shared as Box).y + (shared as Box).height / 2],
    );
    expect(onTop).toBe(true);
  });
}
