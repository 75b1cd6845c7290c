// The console's live status against the stand-in's hub: status changes pushed
// to the page, the live status banner through a lost and a failed connection,
// and break notices.
import AxeBuilder from '@axe-core/playwright';
import type { Page } from '@playwright/test';
import { expect, signIn, test } from './fixtures';
import { fleet, hub, type FleetMachine } from './hub-control';
import { standIn, superAdministrator } from './stand-in';

const RECONNECTING = 'Reconnecting to live status';
const DOWN = 'Live status updates are not connected';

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
  const admin = superAdministrator();
  await page.goto('/');
  await signIn(page, admin.email, admin.password);
  await expect.poll(() => hub.statusConnections(), { message: 'the console opens a status connection' }).toBe(1);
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
    test.setTimeout(60_000);
    await signedInAndConnected(page);
    await expect(page.getByText(RECONNECTING)).toHaveCount(0);
    const loads = await standIn.calls('/api/vms');

    // Refused for a few seconds, so the first attempts fail and the banner stays up.
    await hub.refuse(4);
    await hub.drop();
    const banner = page.getByRole('status').filter({ hasText: RECONNECTING });
    await expect(banner).toBeVisible();
    await expect(banner).toContainText('VM states below may be a few seconds behind until this reconnects.');
    await expect(page.getByText(DOWN)).toHaveCount(0);

    await expect(banner).toHaveCount(0, { timeout: 20_000 });
    await expect.poll(() => standIn.calls('/api/vms'), { message: 'the list is reloaded after reconnecting' }).toBeGreaterThan(loads);
    await expect.poll(() => hub.statusConnections()).toBe(1);
  });

  test('a hub that cannot reconnect shows the red banner and "Status not updating"; Reconnect recovers', async ({ page }) => {
    test.setTimeout(120_000);
    const machines = await everyMachineOnline();
    await signedInAndConnected(page);
    await expect(topBar(page).getByText(`${machines.length} VMs healthy`)).toBeVisible();

    // Longer than the whole reconnection schedule (0, 2, 10 and 30 seconds).
    await hub.refuse(120);
    await hub.drop();
    const banner = page.getByRole('alert').filter({ hasText: DOWN });
    await expect(banner).toBeVisible({ timeout: 70_000 });
    await expect(banner).toContainText(
      'The states below are from the last successful load and are no longer updating. A VM could have gone offline or started failing since.',
    );
    await expect(topBar(page).getByText('Status not updating')).toBeVisible();
    await expect(topBar(page).getByText(`${machines.length} VMs healthy`)).toHaveCount(0);

    // Nothing retries by itself once the link is down.
    await hub.refuse(0);
    await page.waitForTimeout(3_000);
    expect(await hub.statusConnections()).toBe(0);
    await expect(banner).toBeVisible();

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
    await expect(startedNotice).toHaveCount(0, { timeout: 12_000 });
  });

  test('the banner and a notice pass an accessibility scan', async ({ page }) => {
    // Ten seconds of a dropped hub and then the notice's own nine run past the default limit.
    test.slow();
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
    await hub.refuse(60);
    await hub.drop();
    await expect(page.getByText(RECONNECTING)).toBeVisible();
    await page.waitForTimeout(10_000);
    for (const theme of ['light', 'dark']) {
      await page.evaluate((value) => document.documentElement.setAttribute('data-theme', value), theme);
      await expect(page.locator('.break-notice')).toHaveCount(1);
      const results = await new AxeBuilder({ page }).include('.live-status-banner').include('.break-notices').analyze();
      await expect(page.locator('.break-notice')).toHaveCount(1);
      await expect(page.getByText(RECONNECTING)).toBeVisible();
      const serious = results.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical');
      expect(serious.map((v) => `${theme}: ${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`)).toEqual([]);
    }
    // Once the pointer leaves, the notice runs out.
    await page.mouse.move(5, 5);
    await expect(page.locator('.break-notice')).toHaveCount(0, { timeout: 12_000 });
    await hub.refuse(0);
  });
});
