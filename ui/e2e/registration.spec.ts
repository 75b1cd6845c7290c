import type { Page } from '@playwright/test';
import { consoleFrame, expect, test } from './fixtures';
import { hub } from './hub-control';
import { openConsoleAt } from './shell-helpers';

// Registering a machine through the three steps of "Add Virtual Machine" against the stand-in.

test.beforeEach(async () => {
  await hub.simulation(false);
});

const dialog = (page: Page) => page.getByRole('dialog', { name: 'Add Virtual Machine' });

async function openDialog(page: Page) {
  await openConsoleAt(page, '/vms');
  await expect(page.locator('.vt-machines__footer')).toHaveText(/^Showing [1-9]/);
  await page.getByRole('button', { name: 'Add VM' }).click();
  await expect(dialog(page)).toBeVisible();
}

test('registers a machine through all three steps; the list reloads and the dialog closes 2 s later', async ({
  page,
  api,
}) => {
  await openDialog(page);
  const d = dialog(page);
  await d.getByRole('button', { name: 'Continue →' }).click();
  await expect(d.getByText('Employee name is required')).toBeVisible();
  await d.getByLabel(/^FULL NAME/).fill('Imani Okafor');
  await d.getByLabel(/^WORK EMAIL/).fill('imani.okafor@example.com');
  await d.getByLabel('DEPARTMENT').selectOption('Finance');
  await d.getByRole('button', { name: 'Continue →' }).click();

  await expect(d.getByLabel(/^VM NAME/)).toHaveAttribute('placeholder', 'Finance-WorkStation-XX');
  await d.getByLabel(/^VM NAME/).fill('FIN-E2E-01');
  await d.getByLabel(/^TAILSCALE IP/).fill('100.128.0.1');
  await d.getByRole('button', { name: 'Continue →' }).click();
  await expect(d.getByText('Must be a valid Tailscale IP (100.64.0.0 – 100.127.255.255)')).toBeVisible();
  await d.getByLabel(/^TAILSCALE IP/).fill(' 100.127.9.9 ');
  await d.getByLabel('OPERATING SYSTEM').selectOption('Ubuntu 22.04 LTS');
  await d.getByRole('button', { name: 'Continue →' }).click();

  await expect(d.getByText('REVIEW & CONFIRM')).toBeVisible();
  await expect(d.locator('.vt-register__badge')).toHaveText('IO');
  await expect(d).toContainText('imani.okafor@example.com · Finance');
  const listLoads = api.paths().filter((p) => p === 'GET /api/vms').length;
  await d.getByRole('button', { name: 'Add VM' }).click();
  await expect(d.getByText('VM Added Successfully!')).toBeVisible();
  await expect(d).toContainText('FIN-E2E-01 has been registered.');

  // Sent as typed; the email stays in the console.
  const [body] = api.bodiesOf('POST', '/api/vms') as Record<string, unknown>[];
  expect(body).toEqual({
    name: 'FIN-E2E-01',
    employeeName: 'Imani Okafor',
    department: 'Finance',
    operatingSystem: 'Ubuntu 22.04 LTS',
    tailscaleAddress: ' 100.127.9.9 ',
    agentVersion: '2.4.1',
    displays: [],
  });

  await expect.poll(() => api.paths().filter((p) => p === 'GET /api/vms').length).toBeGreaterThan(listLoads);
  await expect(d).toBeHidden({ timeout: 5_000 });
  await consoleFrame(page).search.fill('FIN-E2E-01');
  const newRow = page.getByRole('table', { name: 'Virtual machines' }).locator('tbody tr[data-machine]');
  await expect(newRow).toHaveCount(1);
  await expect(newRow.locator('.status-pill')).toHaveText('Connecting');
});

test('a duplicate name is refused with the service message and the values stay', async ({ page }) => {
  await openDialog(page);
  const existing = (await page.locator('tbody tr[data-machine] td').nth(1).textContent()) ?? '';
  const d = dialog(page);
  await d.getByLabel(/^FULL NAME/).fill('Imani Okafor');
  await d.getByLabel(/^WORK EMAIL/).fill('imani@example.com');
  await d.getByRole('button', { name: 'Continue →' }).click();
  await d.getByLabel(/^VM NAME/).fill(existing.toLowerCase());
  await d.getByLabel(/^TAILSCALE IP/).fill('100.64.200.1');
  await d.getByRole('button', { name: 'Continue →' }).click();
  await d.getByRole('button', { name: 'Add VM' }).click();
  await expect(d.getByRole('alert')).toContainText('already exists');
  // The busy button let go of the focus; the failure line took it, not the page.
  await expect(d.getByRole('alert')).toBeFocused();
  await page.keyboard.press('Tab');
  await expect(d.getByRole('button', { name: '← Back' })).toBeFocused();
  await expect(d.getByText('REVIEW & CONFIRM')).toBeVisible();
  await d.getByRole('button', { name: '← Back' }).click();
  await expect(d.getByLabel(/^VM NAME/)).toHaveValue(existing.toLowerCase());
});
