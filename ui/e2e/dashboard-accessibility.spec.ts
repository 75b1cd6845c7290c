import type { Page } from '@playwright/test';
import { fileURLToPath } from 'node:url';
import { blockingViolations, consoleFrame, expect, test } from './fixtures';
import { hub } from './hub-control';
import { signInAt } from './shell-helpers';

// The Dashboard and the "Varnel AI" panel in both palettes: no serious or critical axe
// violation, and screenshots for people to look at (ui/test-results/screenshots).
const screenshotPath = (name: string) =>
  fileURLToPath(new URL(`../test-results/screenshots/${name}`, import.meta.url));

async function dashboard(page: Page): Promise<void> {
  await hub.simulation(false);
  await page.emulateMedia({ reducedMotion: 'reduce' });
  await signInAt(page, '/');
  await expect(consoleFrame(page).healthPill).not.toHaveText('No VMs enrolled');
  await expect(page.getByRole('list', { name: 'Machines', exact: true }).getByRole('listitem').first()).toBeVisible();
  await expect(page.getByTestId('activity-total')).not.toHaveText('—');
}

const states: Array<{ name: string; reach(page: Page): Promise<void> }> = [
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
    name: 'insights-panel',
    async reach(page) {
      await dashboard(page);
      await page.getByRole('button', { name: 'Varnel AI', exact: true }).click();
      await expect(page.getByRole('dialog', { name: 'Varnel AI' })).toBeFocused();
    },
  },
];

for (const scheme of ['light', 'dark'] as const) {
  test.describe(`dashboard in the ${scheme} palette`, () => {
    test.use({ colorScheme: scheme });
    // The scan alone takes many seconds on a busy machine.
    test.setTimeout(120_000);

    for (const state of states) {
      test(`${state.name}: no serious or critical violations`, async ({ page }) => {
        await page.setViewportSize({ width: 1440, height: 900 });
        await state.reach(page);
        await expect(page.locator('html')).toHaveAttribute('data-theme', scheme);
        expect(await blockingViolations(page)).toEqual([]);
        await page.screenshot({ path: screenshotPath(`${state.name}-${scheme}.png`) });
      });
    }
  });
}
