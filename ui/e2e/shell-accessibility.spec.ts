import type { Page } from '@playwright/test';
import { fileURLToPath } from 'node:url';
import { blockingViolations, consoleFrame, expect, test } from './fixtures';
import { signInAt } from './shell-helpers';

// The frame in both palettes with its panel, menu and drawer open: no serious or critical axe
// violation, and screenshots for people to look at (ui/test-results/screenshots).
const screenshotPath = (name: string) =>
  fileURLToPath(new URL(`../test-results/screenshots/${name}`, import.meta.url));

interface State {
  name: string;
  width: number;
  height: number;
  reach(page: Page): Promise<void>;
}

const states: State[] = [
  {
    name: 'console-frame',
    width: 1440,
    height: 900,
    async reach(page) {
      await signInAt(page, '/');
      await expect(consoleFrame(page).healthPill).not.toHaveText('No VMs enrolled');
    },
  },
  {
    name: 'console-notifications',
    width: 1440,
    height: 900,
    async reach(page) {
      await signInAt(page, '/');
      await expect(consoleFrame(page).healthPill).not.toHaveText('No VMs enrolled');
      await consoleFrame(page).bell.click();
      await expect(consoleFrame(page).panel.getByRole('listitem').first()).toBeVisible();
    },
  },
  {
    name: 'console-profile-menu',
    width: 1440,
    height: 900,
    async reach(page) {
      await signInAt(page, '/');
      await consoleFrame(page).profile.click();
      await expect(page.getByRole('button', { name: 'Sign Out' })).toBeVisible();
    },
  },
  {
    name: 'console-collapsed',
    width: 1024,
    height: 700,
    async reach(page) {
      await signInAt(page, '/');
      await page.getByRole('button', { name: 'Collapse sidebar' }).click();
      await expect(page.getByRole('button', { name: 'Expand sidebar' })).toBeVisible();
    },
  },
  {
    name: 'console-drawer',
    width: 800,
    height: 700,
    async reach(page) {
      await signInAt(page, '/');
      await page.getByRole('button', { name: 'Open navigation menu' }).click();
      await expect(page.locator('#vt-sidebar')).toBeInViewport();
      // Let the slide finish before the scan and the picture.
      await page.waitForFunction(() => {
        const el = document.getElementById('vt-sidebar');
        return el !== null && el.getBoundingClientRect().left === 0;
      });
    },
  },
];

for (const scheme of ['light', 'dark'] as const) {
  test.describe(`frame in the ${scheme} palette`, () => {
    test.use({ colorScheme: scheme });

    for (const state of states) {
      test(`${state.name}: no serious or critical violations`, async ({ page }) => {
        await page.setViewportSize({ width: state.width, height: state.height });
        await state.reach(page);
        await expect(page.locator('html')).toHaveAttribute('data-theme', scheme);
        expect(await blockingViolations(page)).toEqual([]);
        await page.screenshot({ path: screenshotPath(`${state.name}-${scheme}.png`) });
      });
    }
  });
}
