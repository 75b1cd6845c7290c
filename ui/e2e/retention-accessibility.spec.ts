import { expect } from './fixtures';
import { scanInEachPalette } from './page-states';
import { machineAt, retention, screenshotsOf } from './retention-control';

// The retention dialog with the service's question, and a page with a background deletion
// running, in both palettes and at the narrow window too.

const SMALL = [{ width: 1024, height: 700 }];

scanInEachPalette('retention and bulk deletion', [
  {
    name: 'retention-dialog-question',
    scope: '[role="dialog"][aria-modal="true"]',
    alsoAt: SMALL,
    async reach(page) {
      const machine = await machineAt(2);
      await retention.addAgedItems('Screenshot', 30, { hoursOld: 30, vmId: machine.id });
      await screenshotsOf(page, machine);
      await page.getByRole('button', { name: /^Auto delete after/ }).click();
      const dialog = page.getByRole('dialog', { name: 'Storage & retention' });
      await dialog.getByRole('combobox', { name: 'screenshots retention period' }).selectOption({ label: '24 hours' });
      await dialog.getByRole('button', { name: 'Save policy' }).click();
      await expect(dialog.getByRole('button', { name: /^Save and delete / })).toBeVisible();
    },
  },
  {
    name: 'screenshots-deleting-in-the-background',
    // The progress box: the page around it has states of its own.
    scope: '.vt-deletion-job',
    alsoAt: SMALL,
    async reach(page) {
      const machine = await machineAt(3);
      await retention.addAgedItems('Screenshot', 300, { hoursOld: 1, vmId: machine.id });
      // One batch, then a pause longer than the scans: the box stays part way.
      await retention.setJobPace(100, 60_000);
      await screenshotsOf(page, machine);
      await page.getByRole('button', { name: 'Delete all for employee' }).click();
      const dialog = page.getByRole('dialog', { name: /^Delete all screenshots for / });
      const word = (await dialog.getByText(/^Type \d+ to confirm$/).textContent())?.match(/\d+/)?.[0] ?? '';
      await dialog.getByLabel(`Type ${word} to confirm`).fill(word);
      await dialog.getByRole('button', { name: /^Delete [\d,]+ screenshots$/ }).click();
      await expect(page.getByRole('status').filter({ hasText: 'Deleting in the background' })).toContainText(
        /100 of [\d,]+/,
      );
    },
  },
]);
