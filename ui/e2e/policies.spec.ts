// The Policies page against the stand-in: the global policy's versions, a machine's
// override and a save that another administrator's change made stale, maintenance mode
// reaching the machine list and the bell at once, and a read-only Policies tab.
import type { Page } from '@playwright/test';
import { consoleFrame, expect, test } from './fixtures';
import { fleet, hub, type FleetMachine } from './hub-control';
import { policies } from './policies-control';
import { administratorWithRole, openConsoleAt } from './shell-helpers';

test.beforeEach(async () => {
  await hub.simulation(false);
});

const subtitle = (page: Page) => page.locator('.vt-mon-head__subtitle');
const switchOf = (page: Page, name: string) => page.getByRole('switch', { name, exact: true });

async function openPolicies(page: Page, role = 'SuperAdministrator'): Promise<void> {
  await openConsoleAt(page, '/policies', role);
  await expect(page.getByText(/^\d+ of 16 capabilities enabled$/)).toBeVisible();
}

/** Chooses the machine under "Applies to" by its code and waits for its policy. */
async function chooseMachine(page: Page, machine: FleetMachine & { vmCode?: string }): Promise<void> {
  const code = machine.vmCode ?? '';
  await page.getByRole('combobox', { name: 'Applies to' }).click();
  await page.keyboard.type(code);
  await page.getByRole('option', { name: new RegExp(`— ${code}$`) }).click();
  await expect(subtitle(page)).toContainText(/^Editing .+ only\./);
  await expect(page.getByText(/^This employee (is following|has their own)/)).toBeVisible();
}

test('saving the global policy raises its version', async ({ page }) => {
  await openPolicies(page);
  await expect(subtitle(page)).toHaveText(
    'Global defaults applied to every VM without its own policy. Not yet customised — showing built-in defaults.',
  );
  const report = switchOf(page, 'AI end-of-day report');
  const was = await report.getAttribute('aria-checked');
  await report.click();
  await page.getByRole('button', { name: 'Save changes' }).click();
  await expect(page.getByText('Saved', { exact: true })).toBeVisible();
  await expect(subtitle(page)).toHaveText(/ Version 1 · updated .+\.$/);
  await switchOf(page, 'Two-way text chat').click();
  await page.getByRole('button', { name: 'Save changes' }).click();
  await expect(subtitle(page)).toHaveText(/ Version 2 · updated .+\.$/);
  await page.reload();
  await expect(subtitle(page)).toHaveText(/ Version 2 · updated .+\.$/);
  await expect(switchOf(page, 'AI end-of-day report')).not.toHaveAttribute('aria-checked', was ?? '');
});

test('an override is created for a machine, and a save made stale by another change keeps the edits', async ({
  page,
}) => {
  const machine = (await fleet())[0] as FleetMachine;
  await openPolicies(page);
  await chooseMachine(page, machine);
  await expect(page.getByText('This employee is following the global default.')).toBeVisible();
  await switchOf(page, 'Audio channel').click();
  await page.getByRole('button', { name: 'Create override' }).click();
  await expect(page.getByText('This employee has their own policy.')).toBeVisible();
  await expect(page.getByRole('button', { name: 'Save changes' })).toBeDisabled();

  // Another administrator saves between this load and this save.
  await switchOf(page, 'Two-way text chat').click();
  await policies.changeElsewhere(machine.id, { remoteControl: true });
  await page.getByRole('button', { name: 'Save changes' }).click();
  await expect(page.getByRole('alert')).toHaveText(/changed by someone else/);
  await expect(switchOf(page, 'Two-way text chat')).toHaveAttribute('aria-checked', 'false');
  await expect(page.getByRole('button', { name: 'Save changes' })).toBeEnabled();
});

test('maintenance mode on a machine shows at once in the machine list and the bell', async ({ page }) => {
  const machines = await fleet();
  const machine = machines[0] as FleetMachine;
  const seeded = machines.filter((_, i) => i % 10 === 5).length;
  await openPolicies(page);
  await chooseMachine(page, machine);
  await switchOf(page, 'Maintenance mode (release lock)').click();
  await expect(page.getByText('Maintenance mode ON — protection suspended.')).toBeVisible();
  await page.getByRole('button', { name: 'Create override' }).click();
  const question = page.getByRole('dialog', { name: /^Maintenance mode is ON\. .+ Save anyway\?$/ });
  await question.getByRole('button', { name: 'Save anyway' }).click();
  await expect(page.getByText('This employee has their own policy.')).toBeVisible();

  const frame = consoleFrame(page);
  await frame.nav.getByRole('button', { name: 'Virtual Machines' }).click();
  const row = page.getByRole('table', { name: 'Virtual machines' }).locator(`tr[data-machine="${machine.id}"]`);
  await expect(row.getByText('MAINT', { exact: true })).toBeVisible({ timeout: 5_000 });
  await frame.bell.click();
  await expect(frame.panel).toContainText(`${seeded + 1} machines have protection suspended (maintenance mode)`);
});

test('a read-only Policies tab cannot save: the service’s refusal shows and the edits stay', async ({ page }) => {
  const admin = administratorWithRole('Administrator');
  await policies.setTab(admin.email, 'Policies', 'ReadOnly');
  await openPolicies(page, 'Administrator');
  await switchOf(page, 'Activity logging').click();
  await page.getByRole('button', { name: 'Save changes' }).click();
  await expect(page.getByRole('alert')).toHaveText('You have read-only access to this area.');
  await expect(page.getByRole('button', { name: 'Save changes' })).toBeEnabled();
  await expect(subtitle(page)).toContainText('Not yet customised');
});
