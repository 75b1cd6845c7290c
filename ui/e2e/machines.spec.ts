import { execFileSync } from 'node:child_process';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import type { Locator, Page } from '@playwright/test';
import { consoleFrame, expect, test } from './fixtures';
import { fleet, hub, type FleetMachine } from './hub-control';
import { pathname, openConsoleAt } from './shell-helpers';
import { standIn } from './stand-in';

// The Virtual Machines page against the stand-in's seeded fleet: machine 0 is online with an
// attached employee account, an uninstall password and certificates; machine 2 has no account.

test.beforeEach(async () => {
  // Statuses hold still, so a machine's row and drawer read as seeded.
  await hub.simulation(false);
});

const table = (page: Page) => page.getByRole('table', { name: 'Virtual machines' });
const row = (page: Page, id: string) => table(page).locator(`tr[data-machine="${id}"]`);
const drawer = (page: Page) => page.locator('.vt-drawer[role="dialog"]');
const footer = (page: Page) => page.locator('.vt-machines__footer');

async function openPage(page: Page): Promise<FleetMachine[]> {
  const machines = await fleet();
  await openConsoleAt(page, '/vms');
  const count = machines.length.toLocaleString('en-US');
  await expect(footer(page)).toHaveText(`Showing ${count} of ${count} virtual machines`);
  return machines;
}

/** A button named for a machine (the name is drawn in its own <bdi>, which adds nothing to the spoken name). */
const forMachine = (words: string, machine: FleetMachine) => `${words} ${machine.name}`;

async function openDrawer(page: Page, machine: FleetMachine): Promise<Locator> {
  await row(page, machine.id)
    .getByRole('button', { name: forMachine('Details of', machine), exact: true })
    .click();
  await expect(drawer(page)).toBeVisible();
  return drawer(page);
}

test('filters by status and searches as the user types', async ({ page }) => {
  const machines = await openPage(page);
  const offline = machines.filter(
    (m) => !['Online', 'Connecting', 'Reconnecting', 'AgentStopped', 'UpdateRequired', 'Error'].includes(m.status),
  );
  expect(offline.length).toBeGreaterThan(1);

  await page.getByRole('button', { name: 'Offline', exact: true }).click();
  await expect(footer(page)).toHaveText(`Showing ${offline.length} of ${machines.length} virtual machines`);
  const pills = table(page).locator('tbody .status-pill');
  await expect(pills.first()).toHaveText('Offline');
  expect(new Set(await pills.allTextContents())).toEqual(new Set(['Offline']));

  // A search that one offline machine matches, typed in the top bar.
  const target = offline[0] as FleetMachine;
  const expected = offline.filter((m) => m.employeeName.toLowerCase().includes(target.employeeName.toLowerCase()));
  await consoleFrame(page).search.pressSequentially(target.employeeName);
  const noun = expected.length === 1 ? 'result' : 'results';
  await expect(page.getByText(`${target.employeeName} — ${expected.length} ${noun}`)).toBeVisible();
  await expect(table(page).locator('tbody tr[data-machine]')).toHaveCount(expected.length);
  await expect(row(page, target.id)).toBeVisible();

  // An online machine's name with the offline filter shows nothing.
  const online = machines.find((m) => m.status === 'Online') as FleetMachine;
  await consoleFrame(page).search.fill(online.name);
  await expect(table(page)).toContainText('No VMs match the current filter');

  await page.getByRole('button', { name: 'All VMs' }).click();
  await expect(row(page, online.id)).toBeVisible();
});

test('the drawer asks for presence every 5 s while open and stops when it closes', async ({ page, api }) => {
  // The page's clock jumps over the intervals instead of waiting them out.
  await page.clock.install();
  const machines = await openPage(page);
  const first = machines[0] as FleetMachine;
  await standIn.setPresence(first.id, 'LiveMonitoringActive', 2);
  const presencePath = `/api/vms/${first.id}/presence`;
  const asked = () => api.paths().filter((p) => p === `GET ${presencePath}`).length;
  const view = await openDrawer(page, first);
  await expect(view.getByText('Live Monitoring Active')).toBeVisible();
  await expect(view.getByText('2 viewers')).toBeVisible();

  // Each interval asks again.
  for (let i = 0; i < 2; i++) {
    const before = await standIn.calls(presencePath);
    await page.clock.fastForward(5_000);
    await expect.poll(() => standIn.calls(presencePath)).toBeGreaterThan(before);
  }

  await view.getByRole('button', { name: 'Close', exact: true }).click();
  await expect(drawer(page)).toBeHidden();
  await expect.poll(() => standIn.calls(presencePath)).toBe(asked());
  const atClose = asked();
  // Three intervals later, twice: a poll still running would have asked again.
  await page.clock.fastForward(15_000);
  await page.clock.fastForward(15_000);
  expect(asked()).toBe(atClose);
  expect(await standIn.calls(presencePath)).toBe(atClose);
});

test('generates an enrolment token to paste into the installer', async ({ page }) => {
  const machines = await openPage(page);
  const view = await openDrawer(page, machines[0] as FleetMachine);
  await view.getByRole('button', { name: 'Generate enrollment token' }).click();
  await expect(view.getByText(/^Enrollment token generated — expires /)).toBeVisible();
  const token = view.locator('.vt-copy-row').filter({ hasText: 'Enrollment Token' }).locator('code');
  await expect(token).not.toHaveText('');
  await expect(view.locator('.vt-copy-row').filter({ hasText: 'Virtual Machine ID' }).locator('code')).toHaveText(
    (machines[0] as FleetMachine).id,
  );
});

test('reveals, edits and clears the uninstall password', async ({ page }) => {
  const machines = await openPage(page);
  const first = machines[0] as FleetMachine;
  let view = await openDrawer(page, first);
  const section = view.getByRole('region', { name: 'UNINSTALL PASSWORD' });
  await section.getByRole('button', { name: 'Reveal' }).click();
  await expect(section.getByTestId('uninstall-password')).toHaveText(/^Varnel-.{8}$/);
  await section.getByRole('button', { name: 'Hide' }).click();
  await expect(section.getByTestId('uninstall-password')).toHaveText(/^•+$/);

  await section.getByRole('button', { name: 'Change' }).click();
  const input = section.getByPlaceholder('At least 6 characters');
  await input.fill('  abcde  ');
  await expect(section.getByRole('button', { name: 'Save' })).toBeDisabled();
  await input.fill('  s3cret-one  ');
  await section.getByRole('button', { name: 'Save' }).click();
  await section.getByRole('button', { name: 'Reveal' }).click();
  await expect(section.getByTestId('uninstall-password')).toHaveText('s3cret-one');

  // Read again by a fresh drawer: the service stored it trimmed.
  await view.getByRole('button', { name: 'Close', exact: true }).click();
  view = await openDrawer(page, first);
  const again = view.getByRole('region', { name: 'UNINSTALL PASSWORD' });
  await again.getByRole('button', { name: 'Reveal' }).click();
  await expect(again.getByTestId('uninstall-password')).toHaveText('s3cret-one');

  await again.getByRole('button', { name: 'Change' }).click();
  await again.getByRole('button', { name: 'Clear' }).click();
  await expect(again.getByText('Not set — no password required to uninstall')).toBeVisible();
  await expect(again.getByRole('button', { name: 'Set' })).toBeVisible();
});

test('issues a certificate, downloads it as a PKCS #12 file that opens with the shown password, and revokes it', async ({
  page,
}) => {
  const machines = await openPage(page);
  const first = machines[0] as FleetMachine;
  const view = await openDrawer(page, first);
  await view.getByRole('tab', { name: 'Certificates' }).click();
  const items = view.locator('.vt-certificate');
  await expect(items.first()).toBeVisible();
  const before = await items.count();
  const activeBefore = await view.locator('.vt-certificate .vt-badge', { hasText: 'Active' }).count();

  await view.getByRole('button', { name: 'Issue New' }).click();
  await expect(view.getByText('Certificate issued — shown once')).toBeVisible();
  await expect(items).toHaveCount(before + 1);
  const password = (await view.locator('.vt-issued .vt-copy-row__value').textContent()) ?? '';
  expect(password.length).toBeGreaterThan(0);

  const [download] = await Promise.all([
    page.waitForEvent('download'),
    view.getByRole('button', { name: 'Download PFX' }).click(),
  ]);
  const code = (await row(page, first.id).locator('td').nth(2).textContent()) ?? '';
  expect(download.suggestedFilename()).toBe(`${code}-agent-cert.pfx`);
  const file = path.join(mkdtempSync(path.join(tmpdir(), 'vt-pfx-')), download.suggestedFilename());
  await download.saveAs(file);
  // openssl fails (non-zero exit, so execFileSync throws) on a wrong password or a damaged file.
  execFileSync('openssl', ['pkcs12', '-in', file, '-passin', `pass:${password}`, '-noout'], { stdio: 'pipe' });
  expect(() =>
    execFileSync('openssl', ['pkcs12', '-in', file, '-passin', 'pass:wrong-password', '-noout'], { stdio: 'pipe' }),
  ).toThrow();

  // The newest certificate comes first; revoking it leaves one fewer active.
  await expect(view.locator('.vt-certificate .vt-badge', { hasText: 'Active' })).toHaveCount(activeBefore + 1);
  await items
    .first()
    .getByRole('button', { name: /^Revoke certificate/ })
    .click();
  await expect(view.locator('.vt-certificate .vt-badge', { hasText: 'Active' })).toHaveCount(activeBefore);
  await expect(items.first().locator('.vt-badge')).toHaveText('Revoked');
});

test('a certificate past its expiry reads Expired with no Revoke', async ({ page }) => {
  const machines = await openPage(page);
  const view = await openDrawer(page, machines[2] as FleetMachine);
  await view.getByRole('tab', { name: 'Certificates' }).click();
  const item = view.locator('.vt-certificate').first();
  await expect(item.locator('.vt-badge')).toHaveText('Expired');
  await expect(item.getByRole('button')).toHaveCount(0);
});

test('disconnect shows the machine offline in the drawer at once and the table follows', async ({ page }) => {
  const machines = await openPage(page);
  const first = machines[0] as FleetMachine;
  const view = await openDrawer(page, first);
  await expect(view.locator('.status-pill')).toHaveText('Connected');
  await view.getByRole('button', { name: 'Disconnect' }).click();
  await expect(view.locator('.status-pill')).toHaveText('Offline');
  await expect(view.getByRole('button', { name: 'Disconnect' })).toBeDisabled();
  await view.getByRole('button', { name: 'Close', exact: true }).click();
  await expect(row(page, first.id).locator('.status-pill')).toHaveText('Offline');
});

test('after a disconnect the drawer shows no readings or presence as current, and the table row follows', async ({
  page,
}) => {
  const machines = await openPage(page);
  const first = machines[0] as FleetMachine;
  const view = await openDrawer(page, first);
  await expect(view.getByText('Monitoring System Active')).toBeVisible();
  await expect(view.getByRole('meter', { name: 'CPU' })).toBeVisible();
  await view.getByRole('button', { name: 'Disconnect' }).click();
  await expect(view.locator('.status-pill')).toHaveText('Offline');
  await expect(view.getByText('Monitoring System Active')).toHaveCount(0);
  await expect(view.getByRole('meter')).toHaveCount(0);
  for (const label of ['CPU', 'RAM', 'NET']) await expect(view.getByLabel(`${label}: not reported`)).toHaveText('—');
  await view.getByRole('button', { name: 'Close', exact: true }).click();
  await expect(row(page, first.id).getByRole('meter')).toHaveCount(0);
});

test('a machine list that failed to load is shown as not loaded, never as an empty fleet', async ({ page }) => {
  await standIn.failNext('/api/vms', 1, 500, { message: 'The machine store is unavailable.', code: 'store_down' });
  await openConsoleAt(page, '/vms');
  await expect(page.getByRole('alert').filter({ hasText: 'Could not load virtual machines' })).toBeVisible();
  const frame = consoleFrame(page);
  await expect(frame.healthPill).toHaveText('Virtual machines not loaded');
  await expect(table(page).locator('.vt-table__message')).toHaveText('Virtual machines not loaded');
  await expect(footer(page)).toHaveText('Virtual machines not loaded');
  await expect(page.locator('.vt-bell__badge')).toHaveText('?');
  await expect(frame.bell).toHaveAttribute('aria-label', 'Notifications — machines not checked');

  await page.getByRole('button', { name: 'Retry' }).click();
  const machines = await fleet();
  const count = machines.length.toLocaleString('en-US');
  await expect(footer(page)).toHaveText(`Showing ${count} of ${count} virtual machines`);
  await expect(page.locator('.vt-bell__badge')).toHaveText(/^\d+$/);
});

test('delete asks first, removes the machine and reloads the list', async ({ page }) => {
  const machines = await openPage(page);
  const third = machines[2] as FleetMachine;
  await row(page, third.id)
    .getByRole('button', { name: forMachine('Delete', third), exact: true })
    .click();
  const dialog = page.getByRole('dialog', { name: 'Delete machine' });
  await expect(dialog).toContainText(`${third.name} · `);
  await expect(dialog).toContainText('This cannot be undone.');
  await dialog.getByRole('button', { name: 'Yes, delete permanently' }).click();
  await expect(dialog).toBeHidden();
  await expect(row(page, third.id)).toHaveCount(0);
  await expect(footer(page)).toHaveText(`Showing ${machines.length - 1} of ${machines.length - 1} virtual machines`);
});

test('delete is refused while an employee account is attached, and the dialog says why', async ({ page }) => {
  const machines = await openPage(page);
  const third = machines[2] as FleetMachine;
  await standIn.attachEmployeeAccount(third.id, 'emp-9');
  await row(page, third.id)
    .getByRole('button', { name: forMachine('Delete', third), exact: true })
    .click();
  const dialog = page.getByRole('dialog', { name: 'Delete machine' });
  await dialog.getByRole('button', { name: 'Yes, delete permanently' }).click();
  await expect(dialog.getByRole('alert')).toContainText('Delete that account from Employees first');
  await expect(dialog).toBeVisible();
  await dialog.getByRole('button', { name: 'Cancel' }).click();
  await expect(row(page, third.id)).toBeVisible();
});

test.describe('a refused delete keeps the focus in its dialog', () => {
  const ways: [string, (page: Page, machine: FleetMachine) => Promise<Locator>][] = [
    [
      'the table’s delete dialog',
      async (page, machine) => {
        await row(page, machine.id)
          .getByRole('button', { name: forMachine('Delete', machine), exact: true })
          .click();
        return page.getByRole('dialog', { name: 'Delete machine' });
      },
    ],
    [
      'the drawer’s danger zone',
      async (page, machine) => {
        const view = await openDrawer(page, machine);
        await view.getByRole('button', { name: 'Delete machine' }).click();
        return view;
      },
    ],
  ];
  for (const [name, open] of ways) {
    test(`${name}: the failure has the focus, Tab stays inside, Escape closes`, async ({ page }) => {
      const machines = await openPage(page);
      const third = machines[2] as FleetMachine;
      await standIn.attachEmployeeAccount(third.id, 'emp-9');
      const dialog = await open(page, third);
      await dialog.getByRole('button', { name: 'Yes, delete permanently' }).click();
      const failure = dialog.getByRole('alert').filter({ hasText: 'Delete that account from Employees first' });
      await expect(failure).toBeFocused();
      for (const key of ['Tab', 'Shift+Tab', 'Shift+Tab']) {
        await page.keyboard.press(key);
        expect(await dialog.evaluate((element) => element.contains(document.activeElement))).toBe(true);
      }
      await page.keyboard.press('Escape');
      await expect(dialog).toBeHidden();
      await expect(row(page, third.id)).toBeVisible();
    });
  }
});

test('delete from the drawer’s danger zone closes the drawer', async ({ page }) => {
  const machines = await openPage(page);
  const third = machines[2] as FleetMachine;
  const view = await openDrawer(page, third);
  await view.getByRole('button', { name: 'Delete machine' }).click();
  await expect(view.getByText('Are you sure?')).toBeVisible();
  await view.getByRole('button', { name: 'Yes, delete permanently' }).click();
  await expect(drawer(page)).toBeHidden();
  await expect(row(page, third.id)).toHaveCount(0);
});

test('an Administrator does not see Virtual Machines, in the sidebar or at its address', async ({ page }) => {
  await openConsoleAt(page, '/vms', 'Administrator');
  await expect(consoleFrame(page).nav).toBeVisible();
  await expect(consoleFrame(page).nav.getByText('Virtual Machines')).toHaveCount(0);
  await expect(consoleFrame(page).title).not.toHaveText('Virtual Machines');
  await expect.poll(() => pathname(page)).not.toBe('/vms');
  await expect(page.getByRole('table', { name: 'Virtual machines' })).toHaveCount(0);
});
