// The website and GitHub filter card with findings under its lists and every note
// showing, in both palettes and at the narrow window too.
import { expect } from './fixtures';
import { openDrawerTab } from './machine-drawer-tab';
import { scanInEachPalette } from './page-states';
import { openConsoleAt } from './shell-helpers';

scanInEachPalette('website and GitHub filter', [
  {
    name: 'web-filter-card-with-findings',
    alsoAt: [{ width: 1024, height: 700 }],
    async reach(page) {
      await openConsoleAt(page, '/policies');
      const card = page.getByRole('region', { name: 'Website & GitHub filter' });
      await card.getByLabel('Blocked websites').fill('facebok.com\nnews\n*.example.com');
      await card.getByRole('button', { name: 'Enforce', exact: true }).click();
      await expect(card.getByText('— not a valid domain')).toBeVisible();
      await expect(card.getByText(/blocking websites right now/)).toBeVisible();
    },
  },
  {
    name: 'machine-drawer-guard-tab',
    scope: '.vt-drawer[role="dialog"]',
    alsoAt: [{ width: 1024, height: 700 }],
    async reach(page) {
      const drawer = await openDrawerTab(page, 1, 'Guard');
      await expect(drawer.getByRole('group', { name: 'Approved GitHub accounts' })).toBeVisible();
    },
  },
]);
