// The console's live status against the stand-in's hub: status changes pushed
// to the page, the live status banner through a lost and a failed connection,
// and break notices. The page's clock is installed where the console waits by
// itself (the reconnection schedule, a notice's nine seconds), so the tests jump
// over those waits instead of sitting through them.
import type { Page } from '@playwright/test';
import { blockingViolations, expect, test } from './fixtures';
import { fleet, hub, type FleetMachine } from './hub-control';
import { openConsoleAt } from './shell-helpers';
import { standIn } from './stand-in';

const RECONNECTING = 'Reconnecting to live status';
const DOWN = 'Live status updates are not connected';
// Every connection attempt of the console begins with this call.
const NEGOTIATE = '/hubs/monitor/negotiate';
// The client's reconnection schedule after a lost link: at once, then 2, 10 and 30 seconds.
const RETRY_DELAYS_MS = [0, 2_000, 10_000, 30_000];

// The simulation would move fleet-wide figures under the assertions.
test.beforeEach(async () => {
  await hub.simulation(false);
});

async function everyMachineOnline(): Promise<FleetMachine[]> {
  const machines = await fleet();
  for (const machine of machines) if (machine.status !== 'Online') await hub.setStatus(machine.id, 'Online');
  return machines;
}

// The fleet health pill is in the top bar; the Dashboard shows a health pill of its own.
const topBar = (page: Page) => page.locator('header.vt-topbar');

async function signedInAndConnected(page: Page): Promise<void> {
  await openConsoleAt(page, '/');
  await expect.poll(() => hub.statusConnections(), { message: 'the console opens a status connection' }).toBe(1);
}

/**
 * Moves the page's clock on by the schedule's next delay until the console's next attempt reaches
 * the hub. Moving again is harmless: the next delay is always longer than this one, and its timer
 * starts only once this attempt has failed.
 */
async function nextAttempt(page: Page, delay: number, attempts: number): Promise<void> {
  await expect
    .poll(
      async () => {
        await page.clock.fastForward(delay);
        return standIn.calls(NEGOTIATE);
      },
      { message: `the attempt ${delay} ms after the one before` },
    )
    .toBe(attempts);
}

/** Moves the page's clock on until the break notices have gone by themselves. */
async function noticesRunOut(page: Page): Promise<void> {
  await expect
    .poll(
      async () => {
        await page.clock.fastForward(9_000);
        return page.locator('.break-notice').count();
      },
      { message: 'the notices go nine seconds after they are shown' },
    )
    .toBe(0);
}

/** Drops the link while the hub refuses, and waits for the console's first (immediate) attempt to be refused. */
async function dropWhileRefusing(): Promise<number> {
  await hub.refuse(3_600);
  const before = await standIn.calls(NEGOTIATE);
  await hub.drop();
  await expect.poll(() => standIn.calls(NEGOTIATE), { message: 'the first attempt comes at once' }).toBe(before + 1);
  return before + 1;
}

test.describe('live status from the hub', () => {
  test('a pushed status change reaches the fleet health without reloading the list', async ({ page }) => {
    const machines = await everyMachineOnline();
    await signedInAndConnected(page);
    await expect(topBar(page).getByText(`${machines.length} VMs healthy`)).toBeVisible();
    const loads = await standIn.calls('/api/vms');
    const target = machines[3] as FleetMachine;

    await hub.setStatus(target.id, 'Error');
    await expect(topBar(page).getByText('1 needs attention')).toBeVisible();

    // A status word the console does not know counts as offline.
    await hub.push('VmStatusChanged', { id: target.id, status: 'Hibernating', lastSeenUtc: null });
    await expect(topBar(page).getByText('1 offline')).toBeVisible();

    // A machine that is not in the list changes nothing.
    await hub.push('VmStatusChanged', { id: 'no-such-machine', status: 'Error' });
    await hub.push('VmStatusChanged', { id: target.id, status: 'Online' });
    await expect(topBar(page).getByText(`${machines.length} VMs healthy`)).toBeVisible();
    expect(await standIn.calls('/api/vms')).toBe(loads);
  });

  test('a dropped hub shows the amber banner, then reloads the list when it reconnects', async ({ page }) => {
    await page.clock.install();
    await signedInAndConnected(page);
    await expect(page.getByText(RECONNECTING)).toHaveCount(0);
    const loads = await standIn.calls('/api/vms');

    // The attempt at once is refused, so the banner stays up until the next one.
    const attempts = await dropWhileRefusing();
    const banner = page.getByRole('status').filter({ hasText: RECONNECTING });
    await expect(banner).toBeVisible();
    await expect(banner).toContainText('VM states below may be a few seconds behind until this reconnects.');
    await expect(page.getByText(DOWN)).toHaveCount(0);

    await hub.refuse(0);
    await nextAttempt(page, RETRY_DELAYS_MS[1] as number, attempts + 1);
    await expect(banner).toHaveCount(0);
    await expect
      .poll(() => standIn.calls('/api/vms'), { message: 'the list is reloaded after reconnecting' })
      .toBeGreaterThan(loads);
    await expect.poll(() => hub.statusConnections()).toBe(1);
  });

  test('a hub that cannot reconnect shows the red banner and "Status not updating"; Reconnect recovers', async ({
    page,
  }) => {
    await page.clock.install();
    const machines = await everyMachineOnline();
    await signedInAndConnected(page);
    await expect(topBar(page).getByText(`${machines.length} VMs healthy`)).toBeVisible();

    // Each attempt of the schedule is refused, the last one 30 seconds after the one before.
    let attempts = await dropWhileRefusing();
    const reconnecting = page.getByRole('status').filter({ hasText: RECONNECTING });
    for (const delay of RETRY_DELAYS_MS.slice(1)) {
      await expect(reconnecting).toBeVisible();
      attempts += 1;
      await nextAttempt(page, delay, attempts);
    }
    const banner = page.getByRole('alert').filter({ hasText: DOWN });
    await expect(banner).toBeVisible();
    await expect(banner).toContainText(
      'The states below are from the last successful load and are no longer updating. A VM could have gone offline or started failing since.',
    );
    await expect(topBar(page).getByText('Status not updating')).toBeVisible();
    await expect(topBar(page).getByText(`${machines.length} VMs healthy`)).toHaveCount(0);

    // Nothing retries by itself once the link is down, not even an hour later.
    await hub.refuse(0);
    await page.clock.fastForward(3_600_000);
    await expect(banner).toBeVisible();
    expect(await standIn.calls(NEGOTIATE)).toBe(attempts);
    expect(await hub.statusConnections()).toBe(0);

    const loads = await standIn.calls('/api/vms');
    await banner.getByRole('button', { name: 'Reconnect' }).click();
    await expect(banner).toHaveCount(0);
    await expect(topBar(page).getByText(`${machines.length} VMs healthy`)).toBeVisible();
    await expect.poll(() => hub.statusConnections()).toBe(1);
    expect(await standIn.calls('/api/vms')).toBeGreaterThan(loads);

    // Live again: a pushed change arrives.
    await hub.setStatus((machines[0] as FleetMachine).id, 'Error');
    await expect(topBar(page).getByText('1 needs attention')).toBeVisible();
  });

  test('break changes show notices that can be dismissed', async ({ page }) => {
    await page.clock.install();
    const machines = await fleet();
    await signedInAndConnected(page);
    const onBreak = machines.find((m) => m.employeeName !== '') as FleetMachine;

    const started = await hub.break(onBreak.id, 'Started', 900);
    const startedNotice = page.locator('.break-notice').filter({ hasText: 'Break started' });
    await expect(startedNotice).toContainText(`${started.who} started a 15 min break`);

    await hub.push('BreakChanged', {
      kind: 'Overstay',
      virtualMachineId: onBreak.id,
      who: started.who,
      startedUtc: new Date().toISOString(),
      plannedDurationSeconds: 3600,
      elapsedSeconds: 5400,
    });
    const overstay = page.locator('.break-notice').filter({ hasText: 'Break running over' });
    await expect(overstay).toContainText(`${started.who} — on break 1 h 30 min (planned 1 h)`);

    // An ended break adds no notice.
    await hub.break(onBreak.id, 'Ended');
    await expect(page.locator('.break-notice')).toHaveCount(2);

    await overstay.getByRole('button', { name: 'Dismiss notification' }).click();
    await expect(overstay).toHaveCount(0);
    // Notices under the pointer stand still; the reader moves on.
    await page.mouse.move(5, 5);
    await expect(startedNotice).toHaveCount(1);
    // The rest go by themselves after nine seconds.
    await noticesRunOut(page);
  });

  test('the banner and a notice pass an accessibility scan', async ({ page }) => {
    await page.clock.install();
    const machines = await fleet();
    await signedInAndConnected(page);
    // The notice first: once the hub is dropped nothing more is delivered.
    await hub.push('BreakChanged', {
      kind: 'Overstay',
      virtualMachineId: (machines[0] as FleetMachine).id,
      who: 'Zoë Ångström',
      plannedDurationSeconds: 600,
      elapsedSeconds: 900,
    });
    const notice = page.getByText('Zoë Ångström — on break 15 min (planned 10 min)');
    await expect(notice).toBeVisible();
    // A notice under the pointer stays until the pointer leaves.
    await notice.hover();
    const attempts = await dropWhileRefusing();
    await expect(page.getByText(RECONNECTING)).toBeVisible();
    // Past the second attempt, with the notice still held.
    await nextAttempt(page, RETRY_DELAYS_MS[1] as number, attempts + 1);
    for (const theme of ['light', 'dark']) {
      await page.evaluate((value) => document.documentElement.setAttribute('data-theme', value), theme);
      await expect(page.locator('.break-notice')).toHaveCount(1);
      const blocking = await blockingViolations(page, ['.live-status-banner', '.break-notices']);
      await expect(page.locator('.break-notice')).toHaveCount(1);
      await expect(page.getByText(RECONNECTING)).toBeVisible();
      expect(blocking.map((line) => `${theme}: ${line}`)).toEqual([]);
    }
    // Once the pointer leaves, the notice runs out.
    await page.mouse.move(5, 5);
    await noticesRunOut(page);
    await hub.refuse(0);
  });
});
