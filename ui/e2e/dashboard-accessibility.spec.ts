import type { Page } from '@playwright/test';
import { consoleFrame, expect, fleetListed } from './fixtures';
import { scanInEachPalette, type PageState } from './page-states';
import { openConsoleAt } from './shell-helpers';

// The Dashboard and the "Varnel AI" panel in both palettes.

async function dashboard(page: Page): Promise<void> {
  await openConsoleAt(page, '/');
  await fleetListed(page);
  await expect(page.getByRole('list', { name: 'Machines', exact: true }).getByRole('listitem').first()).toBeVisible();
  await expect(page.getByTestId('activity-total')).not.toHaveText('—');
}

const states: PageState[] = [
  { name: 'dashboard', reach: dashboard },
  {
    name: 'dashboard-cards',
    async reach(page) {
      await dashboard(page);
      await page.getByRole('heading', { name: 'Virtual Machines' }).scrollIntoViewIfNeeded();
      await page.evaluate(() => window.scrollBy(0, 200));
    },
  },
  {
    name: 'dashboard-no-match',
    async reach(page) {
      await dashboard(page);
      await consoleFrame(page).search.fill('nobody at all');
      await expect(page.getByText('No VMs found')).toBeVisible();
      await page.getByRole('heading', { name: 'System Intelligence' }).scrollIntoViewIfNeeded();
    },
  },
  {
    // The narrowest window: the top bar's pills folded behind their button, here opened.
    name: 'dashboard-800-status-menu',
    viewport: { width: 800, height: 700 },
    async reach(page) {
      await dashboard(page);
      await page.getByRole('button', { name: 'Fleet status' }).click();
      await expect(consoleFrame(page).healthPill).toBeVisible();
    },
  },
  {
    name: 'insights-panel',
    async reach(page) {
      await dashboard(page);
      await page.getByRole('button', { name: 'Varnel AI', exact: true }).click();
      await expect(page.getByRole('dialog', { name: 'Varnel AI' })).toBeFocused();
    },
  },
];

scanInEachPalette('dashboard', states);
