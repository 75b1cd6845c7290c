import type { Page } from '@playwright/test';
import { expect } from './fixtures';
import { scanInEachPalette, type PageState } from './page-states';
import { drawnTile, knownScreenshots, openScreenshots, viewer } from './screenshots-helpers';

// The Screenshots page with a selection, its viewer and its deletion dialogs, in both palettes
// and at the narrow size too. A dialog is scanned on its own, not the page behind it again.

const DIALOG = '[role="dialog"][aria-modal="true"]';
const NARROW = [{ width: 1024, height: 700 }];

async function pageWithScreenshots(page: Page): Promise<void> {
  await openScreenshots(page, await knownScreenshots());
}

const states: PageState[] = [
  {
    name: 'screenshots-selection',
    alsoAt: NARROW,
    async reach(page) {
      await pageWithScreenshots(page);
      await page
        .getByRole('checkbox', { name: /^Select screenshot from / })
        .nth(1)
        .check();
      await expect(page.getByRole('region', { name: 'Selection' })).toContainText('1 screenshot selected');
    },
  },
  {
    name: 'screenshots-viewer',
    scope: DIALOG,
    alsoAt: NARROW,
    async reach(page) {
      await pageWithScreenshots(page);
      await (await drawnTile(page, 3)).click();
      await expect(viewer(page).locator('img')).toHaveJSProperty('complete', true);
    },
  },
  {
    name: 'screenshots-delete-one',
    scope: DIALOG,
    alsoAt: NARROW,
    async reach(page) {
      await pageWithScreenshots(page);
      await page
        .getByRole('button', { name: /^Delete screenshot from / })
        .first()
        .click();
      await expect(page.getByRole('dialog', { name: 'Delete screenshot' })).toBeVisible();
    },
  },
  {
    name: 'screenshots-delete-selected',
    scope: DIALOG,
    alsoAt: NARROW,
    async reach(page) {
      await pageWithScreenshots(page);
      await page.getByRole('checkbox', { name: 'Select all screenshots on this page' }).check();
      await page.getByRole('region', { name: 'Selection' }).getByRole('button', { name: 'Delete selected' }).click();
      await expect(page.getByRole('textbox', { name: 'Type 100 to confirm' })).toBeVisible();
    },
  },
];

scanInEachPalette('the Screenshots page', states);
