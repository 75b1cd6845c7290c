import { consoleFrame, expect, fleetListed } from './fixtures';
import { scanInEachPalette, type PageState } from './page-states';
import { openConsoleAt } from './shell-helpers';

// The frame in both palettes with its panel, menu and drawer open.

const states: PageState[] = [
  {
    name: 'console-frame',
    async reach(page) {
      await openConsoleAt(page, '/');
      await fleetListed(page);
    },
  },
  {
    name: 'console-notifications',
    async reach(page) {
      await openConsoleAt(page, '/');
      await fleetListed(page);
      await consoleFrame(page).bell.click();
      await expect(consoleFrame(page).panel.getByRole('listitem').first()).toBeVisible();
    },
  },
  {
    name: 'console-unbuilt-page',
    async reach(page) {
      await openConsoleAt(page, '/messages');
      await expect(
        page.getByRole('main', { name: 'Messages' }).getByText('This page is not available in this version yet.'),
      ).toBeVisible();
    },
  },
  {
    name: 'console-profile-menu',
    async reach(page) {
      await openConsoleAt(page, '/');
      await consoleFrame(page).profile.click();
      await expect(page.getByRole('button', { name: 'Sign Out' })).toBeVisible();
    },
  },
  {
    name: 'console-collapsed',
    viewport: { width: 1024, height: 700 },
    async reach(page) {
      await openConsoleAt(page, '/');
      await page.getByRole('button', { name: 'Collapse sidebar' }).click();
      await expect(page.getByRole('button', { name: 'Expand sidebar' })).toBeVisible();
    },
  },
  {
    name: 'console-drawer',
    viewport: { width: 800, height: 700 },
    async reach(page) {
      await openConsoleAt(page, '/');
      await page.getByRole('button', { name: 'Open navigation menu' }).click();
      await expect(page.locator('#vt-sidebar')).toBeInViewport();
      // With reduced motion the drawer does not slide, but make sure it is all the way in.
      await page.waitForFunction(() => {
        const el = document.getElementById('vt-sidebar');
        return el !== null && el.getBoundingClientRect().left === 0;
      });
    },
  },
];

scanInEachPalette('frame', states);
