import type { Page } from '@playwright/test';
import { expect } from './fixtures';
import { fleet } from './hub-control';
import { scanInEachPalette, type PageState } from './page-states';
import { openConsoleAt } from './shell-helpers';

// The Virtual Machines page, its drawer (each tab) and its dialogs (each step) in both palettes.
// The page itself is scanned whole; an open drawer or dialog is scanned on its own, so the table
// behind it is not checked again for every overlay.

const DRAWER = '.vt-drawer[role="dialog"]';
const DIALOG = '[role="dialog"][aria-modal="true"]';

const drawer = (page: Page) => page.locator(DRAWER);
const registration = (page: Page) => page.getByRole('dialog', { name: 'Add Virtual Machine' });

async function machinesPage(page: Page): Promise<string> {
  const first = (await fleet())[0];
  if (!first) throw new Error('the stand-in has no machines');
  await openConsoleAt(page, '/vms');
  await expect(page.locator('.vt-machines__footer')).toHaveText(/^Showing [1-9]/);
  return first.id;
}

async function openDrawer(page: Page, tab?: string): Promise<void> {
  const id = await machinesPage(page);
  await page
    .locator(`tr[data-machine="${id}"]`)
    .getByRole('button', { name: /^Details of / })
    .click();
  await expect(drawer(page)).toBeVisible();
  await expect(
    drawer(page).getByText('Monitoring System Active').or(drawer(page).getByText('Live Monitoring Active')),
  ).toBeVisible();
  if (tab) await drawer(page).getByRole('tab', { name: tab }).click();
}

async function registrationStep(page: Page, step: 1 | 2 | 3, machine = 1): Promise<void> {
  await machinesPage(page);
  await page.getByRole('button', { name: 'Add VM' }).click();
  const d = registration(page);
  if (step === 1) {
    // With its field messages showing.
    await d.getByRole('button', { name: 'Continue →' }).click();
    await expect(d.getByText('Employee name is required')).toBeVisible();
    return;
  }
  await d.getByLabel(/^FULL NAME/).fill('Imani Okafor');
  await d.getByLabel(/^WORK EMAIL/).fill('imani@example.com');
  await d.getByRole('button', { name: 'Continue →' }).click();
  if (step === 2) {
    await d.getByLabel(/^TAILSCALE IP/).fill('100.200.0.1');
    await d.getByRole('button', { name: 'Continue →' }).click();
    await expect(d.getByText(/^Must be a valid Tailscale IP/)).toBeVisible();
    return;
  }
  await d.getByLabel(/^VM NAME/).fill(`FIN-A11Y-0${machine}`);
  await d.getByLabel(/^TAILSCALE IP/).fill(`100.64.77.${machine}`);
  await d.getByRole('button', { name: 'Continue →' }).click();
  await expect(d.getByText('REVIEW & CONFIRM')).toBeVisible();
}

/** The first machine has an employee account: its deletion is refused, the failure line takes the focus. */
async function refusedDelete(page: Page): Promise<void> {
  await machinesPage(page);
  await page
    .getByRole('button', { name: /^Delete / })
    .first()
    .click();
  await page.getByRole('button', { name: 'Yes, delete permanently' }).click();
  await expect(page.getByRole('dialog', { name: 'Delete machine' }).getByRole('alert')).toBeFocused();
}

let registered = 0;

const states: PageState[] = [
  { name: 'machines', reach: async (page) => void (await machinesPage(page)) },
  {
    name: 'machines-offline-filter',
    async reach(page) {
      await machinesPage(page);
      await page.getByRole('button', { name: 'Offline', exact: true }).click();
      await page.getByRole('searchbox', { name: 'Search VMs or employees…' }).fill('a');
      await expect(page.getByText(/^a — [\d,]+ results?$/)).toBeVisible();
    },
  },
  {
    name: 'machines-drawer-overview',
    scope: DRAWER,
    async reach(page) {
      await openDrawer(page);
      await drawer(page).getByRole('button', { name: 'Generate enrollment token' }).click();
      await expect(drawer(page).getByText(/^Enrollment token generated/)).toBeVisible();
      await drawer(page).getByRole('button', { name: 'Reveal' }).click();
    },
  },
  {
    name: 'machines-drawer-password-edit',
    scope: DRAWER,
    async reach(page) {
      await openDrawer(page);
      await drawer(page).getByRole('button', { name: 'Change' }).click();
      await drawer(page).getByRole('region', { name: 'UNINSTALL PASSWORD' }).scrollIntoViewIfNeeded();
      await drawer(page).getByRole('button', { name: 'Delete machine' }).click();
      await expect(drawer(page).getByText('Are you sure?')).toBeVisible();
    },
  },
  { name: 'machines-drawer-metrics', scope: DRAWER, reach: (page) => openDrawer(page, 'Metrics') },
  {
    name: 'machines-drawer-activity',
    scope: DRAWER,
    async reach(page) {
      await openDrawer(page, 'Activity');
      await expect(drawer(page).locator('.vt-activity__row').first()).toBeVisible();
    },
  },
  {
    name: 'machines-drawer-recordings',
    scope: DRAWER,
    async reach(page) {
      await openDrawer(page, 'Recordings');
      await expect(drawer(page).locator('ul[aria-label="Recordings"] > li').first()).toBeVisible();
    },
  },
  {
    name: 'machines-drawer-certificates',
    scope: DRAWER,
    async reach(page) {
      await openDrawer(page, 'Certificates');
      await drawer(page).getByRole('button', { name: 'Issue New' }).click();
      await expect(drawer(page).getByText('Certificate issued — shown once')).toBeVisible();
    },
  },
  {
    name: 'machines-delete-dialog',
    scope: DIALOG,
    reach: refusedDelete,
  },
  {
    // Refused in the narrowest window, the failure line holding the focus.
    name: 'machines-delete-dialog-800',
    viewport: { width: 800, height: 700 },
    scope: DIALOG,
    reach: refusedDelete,
  },
  {
    name: 'machines-drawer-refused-delete',
    viewport: { width: 1024, height: 700 },
    scope: DRAWER,
    async reach(page) {
      await openDrawer(page);
      await drawer(page).getByRole('button', { name: 'Delete machine' }).click();
      await drawer(page).getByRole('button', { name: 'Yes, delete permanently' }).click();
      await expect(drawer(page).getByRole('alert')).toBeFocused();
    },
  },
  { name: 'registration-employee', scope: DIALOG, reach: (page) => registrationStep(page, 1) },
  { name: 'registration-machine', scope: DIALOG, reach: (page) => registrationStep(page, 2) },
  { name: 'registration-review', scope: DIALOG, reach: (page) => registrationStep(page, 3) },
  {
    name: 'registration-done',
    scope: DIALOG,
    // The dialog closes 2 s after the machine is added: each scan adds another.
    fleeting: true,
    async reach(page) {
      await registrationStep(page, 3, ++registered);
      await registration(page).getByRole('button', { name: 'Add VM' }).click();
      await expect(registration(page).getByText('VM Added Successfully!')).toBeVisible();
    },
  },
];

scanInEachPalette('virtual machines', states);
