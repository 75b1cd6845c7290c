// The Live Monitoring page against the stand-in's real agents: tiles that stream only when asked,
// end their sessions when they go, and show who else is watching.
import type { Locator, Page } from '@playwright/test';
import { LIVE_VIEW_ARGS } from './chromium-args.mjs';
import { expect, test } from './fixtures';
import { hub, knownFleet, type FleetMachine } from './hub-control';
import { viewing, type ViewingSessionRecord } from './live-control';
import { readPictureStamp, stampAgeMs } from './picture-stamp.mjs';
import { openConsoleAt, openLiveWindowAt } from './shell-helpers';

test.use({ launchOptions: { executablePath: '/usr/bin/chromium', args: [...LIVE_VIEW_ARGS] } });

async function openMonitoring(page: Page, role = 'SuperAdministrator'): Promise<void> {
  await openConsoleAt(page, '/live', role);
  await expect(page.getByRole('heading', { name: 'Live Monitoring', level: 2 })).toBeVisible();
  await expect(page.locator('[data-machine]').first()).toBeVisible();
}

const tileOf = (page: Page, machine: FleetMachine): Locator => page.locator(`[data-machine="${machine.id}"]`);

/** The machines on the grid's page, in the order shown. */
async function shownMachines(page: Page, fleet: FleetMachine[]): Promise<FleetMachine[]> {
  const ids = await page
    .locator('[data-machine]')
    .evaluateAll((tiles) => tiles.map((t) => t.getAttribute('data-machine')));
  return ids.map((id) => fleet.find((m) => m.id === id) as FleetMachine);
}

async function startViewing(page: Page, machine: FleetMachine): Promise<void> {
  await tileOf(page, machine)
    .getByRole('button', { name: `Start viewing ${machine.name}` })
    .click();
}

/** Two stamps read a moment apart from the tile's picture, both drawn just now and not the same. */
async function picturesMove(tile: Locator): Promise<void> {
  const video = tile.locator('video');
  const fresh = async () => {
    const stamp = await video.evaluate(readPictureStamp);
    return stamp !== null && stampAgeMs(stamp, Date.now()) < 5000 ? stamp : null;
  };
  await expect.poll(fresh, { timeout: 20_000 }).not.toBeNull();
  const first = await fresh();
  await expect.poll(fresh, { timeout: 15_000 }).not.toBe(first);
}

async function sessionsOf(machine: FleetMachine): Promise<ViewingSessionRecord[]> {
  return (await viewing.sessions()).filter((s) => s.virtualMachineId === machine.id);
}

async function joinedSession(machine: FleetMachine): Promise<ViewingSessionRecord> {
  let found: ViewingSessionRecord | undefined;
  await expect
    .poll(
      async () => {
        found = (await sessionsOf(machine)).find((s) => s.state === 'joined');
        return found !== undefined;
      },
      { timeout: 15_000 },
    )
    .toBe(true);
  return found as ViewingSessionRecord;
}

/** Waits until the session has been stopped, and answers the reasons it was stopped with. */
async function stopReasons(session: ViewingSessionRecord): Promise<Array<string | null>> {
  let record: ViewingSessionRecord | undefined;
  await expect
    .poll(
      async () => {
        record = (await viewing.sessions()).find((s) => s.viewingSessionId === session.viewingSessionId);
        return record?.stopCount ?? 0;
      },
      { timeout: 10_000 },
    )
    .toBeGreaterThan(0);
  return (record as ViewingSessionRecord).stops;
}

test.describe('the Live Monitoring grid', () => {
  test('asks for no ticket until "Start viewing"; then five tiles show moving pictures', async ({ page, api }) => {
    // Five live views, each negotiated and read back from its picture in turn.
    test.slow();
    const fleet = await knownFleet();
    await openMonitoring(page);
    const shown = await shownMachines(page, fleet);
    expect(shown).toHaveLength(5);
    expect(shown.every((m) => m.status === 'Online')).toBe(true);
    // The presence calls of the five tiles are the page at rest: by then no ticket was asked for.
    await expect.poll(() => api.paths().filter((p) => p.endsWith('/presence')).length).toBeGreaterThanOrEqual(5);
    expect(api.paths().filter((p) => p.endsWith('/stream-ticket'))).toEqual([]);
    await expect(tileOf(page, shown[0] as FleetMachine)).toContainText(`Notifies ${shown[0]?.employeeName}`);

    for (const machine of shown) await startViewing(page, machine);
    for (const machine of shown) {
      const tile = tileOf(page, machine);
      await expect(tile).toHaveAttribute('data-tile-state', 'watching', { timeout: 20_000 });
      await picturesMove(tile);
      expect(await tile.locator('video').evaluate((v: HTMLVideoElement) => [v.muted, v.videoWidth])).toEqual([
        true,
        480,
      ]);
      await expect(tile.locator('[data-statistic="quality"]')).toHaveText('Quality Thumbnail');
    }
    const tickets = shown.map((m) => api.bodiesOf('POST', `/api/vms/${m.id}/stream-ticket`));
    expect(tickets).toEqual(shown.map(() => [{ displayId: null, qualityMode: null, purpose: 'tile' }]));
  });

  test('paging off a page stops the sessions of its tiles', async ({ page }) => {
    const fleet = await knownFleet();
    await openMonitoring(page);
    const [first, second] = (await shownMachines(page, fleet)) as [FleetMachine, FleetMachine];
    await startViewing(page, first);
    await startViewing(page, second);
    const sessions = [await joinedSession(first), await joinedSession(second)];
    await page.getByRole('button', { name: 'Next page' }).click();
    await expect(page.getByRole('group', { name: 'Pages' })).toContainText('6–10 of 40');
    for (const session of sessions) expect(await stopReasons(session)).toEqual(['TileClosed']);
  });

  test('closing the console stops every watching tile with "TileClosed"', async ({ page }) => {
    const fleet = await knownFleet();
    await openMonitoring(page);
    const machines = (await shownMachines(page, fleet)).slice(0, 3);
    for (const machine of machines) await startViewing(page, machine);
    const sessions = [];
    for (const machine of machines) sessions.push(await joinedSession(machine));
    await page.close({ runBeforeUnload: true });
    for (const session of sessions) expect(await stopReasons(session)).toEqual(['TileClosed']);
  });

  test('the pop-out opens the live window for the machine', async ({ page }) => {
    const fleet = await knownFleet();
    await openMonitoring(page);
    const offline = fleet.find((m) => m.status === 'Offline') as FleetMachine;
    await page.getByRole('button', { name: 'Tabs' }).click();
    await page.getByRole('button', { name: 'Open VM' }).click();
    await page.getByRole('list', { name: 'Machines to open' }).getByRole('button', { name: offline.name }).click();
    const [popup] = await Promise.all([
      page.context().waitForEvent('page'),
      tileOf(page, offline)
        .getByRole('button', { name: `Pop out to a separate window: ${offline.name}` })
        .click(),
    ]);
    const address = new URL(popup.url());
    expect([address.searchParams.get('view'), address.searchParams.get('vmId')]).toEqual(['stream', offline.id]);
  });
});

test.describe('a live tile', () => {
  test('whose machine goes offline while watching stops its session once and shows the offline label', async ({
    page,
  }) => {
    const fleet = await knownFleet();
    const machine = fleet.find((m) => m.status === 'Online') as FleetMachine;
    await openMonitoring(page);
    // In the tabs view the tile stays where it is when its machine drops to the end of the order.
    await page.getByRole('button', { name: 'Tabs' }).click();
    await page.getByRole('button', { name: 'Open VM' }).click();
    await page.getByRole('list', { name: 'Machines to open' }).getByRole('button', { name: machine.name }).click();
    await startViewing(page, machine);
    const tile = tileOf(page, machine);
    await expect(tile).toHaveAttribute('data-tile-state', 'watching', { timeout: 20_000 });
    const session = await joinedSession(machine);

    await hub.setStatus(machine.id, 'Offline');
    await expect(tile.locator('.vt-tile__offline')).toHaveText('Offline');
    expect(await stopReasons(session)).toEqual(['TileClosed']);
    // Nothing stops it a second time a little later.
    await page.waitForTimeout(1500);
    expect(await stopReasons(session)).toEqual(['TileClosed']);
  });

  test('shows "LIVE" and "2 viewing" while a second administrator watches the machine', async ({ page, browser }) => {
    const fleet = await knownFleet();
    await openMonitoring(page);
    const [machine] = (await shownMachines(page, fleet)) as [FleetMachine];
    await startViewing(page, machine);
    const tile = tileOf(page, machine);
    await expect(tile.getByText('1 viewing')).toBeVisible({ timeout: 15_000 });

    const other = await browser.newContext();
    try {
      const second = await other.newPage();
      await openLiveWindowAt(second, machine, { role: 'Administrator' });
      await expect(tile.getByText('2 viewing')).toBeVisible({ timeout: 15_000 });
      await expect(tile.getByText('LIVE', { exact: true })).toBeVisible();
      await expect(tile).toHaveClass(/vt-tile--live/);
    } finally {
      await other.close();
    }
  });
});
