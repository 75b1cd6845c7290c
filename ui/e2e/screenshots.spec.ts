import { longDate } from '../media/screenshots/date-range';
import { expect, test } from './fixtures';
import { hub } from './hub-control';
import { fakeDesktopHost } from './desktop-host-fake';
import {
  daySection,
  drawnTile,
  EARLIER_DAY,
  headerCount,
  knownScreenshots,
  LATER_DAY,
  oneMoreScreenshot,
  openScreenshots,
  testControl,
  viewer,
  workstation,
} from './screenshots-helpers';

// The Screenshots page against the stand-in, on the known set of screenshots-helpers.ts.

test.beforeEach(async () => {
  await hub.simulation(false);
  // Each test walks a whole flow over a page of a hundred pictures the stand-in encodes on demand.
  test.slow();
});

test('browses by day, steps across a page boundary with the keyboard both ways, and deletes one', async ({ page }) => {
  const machine = await knownScreenshots();
  await openScreenshots(page, machine);

  await expect(daySection(page, LATER_DAY).locator('.vt-shots__day-count')).toHaveText('120 screenshots · 100 shown');
  await expect(daySection(page, EARLIER_DAY)).toHaveCount(0);
  await expect(page.getByRole('navigation', { name: 'screenshots pages (top)' })).toContainText(
    '1–100 of 150 screenshots · page 1 of 2',
  );

  // The last screenshot of page 1, then on to page 2 and back with the arrows.
  await (await drawnTile(page, 99)).click();
  await expect(viewer(page)).toContainText('· 100 of 150');
  await page.keyboard.press('ArrowRight');
  await expect(viewer(page)).toContainText('· 101 of 150');
  await expect(daySection(page, EARLIER_DAY).locator('.vt-shots__day-count')).toHaveText('30 screenshots');
  await expect(viewer(page).locator('img')).toHaveJSProperty('complete', true);
  await page.keyboard.press('ArrowLeft');
  await expect(viewer(page)).toContainText('· 100 of 150');
  await expect(page.getByRole('navigation', { name: 'screenshots pages (top)' })).toContainText('page 1 of 2');

  // Deleting it from the viewer.
  await viewer(page).getByRole('button', { name: 'Delete this screenshot' }).click();
  const dialog = page.getByRole('dialog', { name: 'Delete screenshot' });
  await expect(dialog).toContainText(machine.employeeName);
  await dialog.getByRole('button', { name: 'Delete screenshot' }).click();
  await expect(viewer(page)).toHaveCount(0);
  await expect(workstation(page).getByRole('status').filter({ hasText: 'Screenshot deleted.' })).toBeVisible();
  await expect(headerCount(page)).toHaveText('TASK SCREENSHOTS · 149');
  await expect(daySection(page, LATER_DAY).locator('.vt-shots__day-count')).toHaveText('119 screenshots · 100 shown');
});

// The desktop host as the page sees it (window.varnelHost): a chosen folder, and files written
// nowhere but counted, so the page's Save & Clear runs against the stand-in as inside the app.
test('Save & Clear saves the employee’s files, clears them from the server and reloads the page', async ({ page }) => {
  const machine = await knownScreenshots();
  await page.addInitScript(fakeDesktopHost, { folder: '/home/admin/VarnelTeam', deviceName: 'E2E-ADMIN-PC' });
  await openScreenshots(page, machine);

  await workstation(page).getByRole('button', { name: 'Save & Clear' }).click();
  const dialog = page.getByRole('dialog', { name: `Save & clear ${machine.employeeName}` });
  await expect(dialog).toContainText('/home/admin/VarnelTeam');
  await dialog.getByRole('button', { name: 'Save & Clear' }).click();
  await expect(dialog).toHaveCount(0);
  await expect(
    workstation(page)
      .getByRole('status')
      .filter({ hasText: /^Saved / }),
  ).toContainText(
    /to \/home\/admin\/VarnelTeam\. Removed 0 recording\(s\) and 150 screenshot\(s\) from the server \(.+ freed\)\./,
  );
  await expect(workstation(page).getByText('No screenshots yet')).toBeVisible();
  await expect(headerCount(page)).toHaveText('TASK SCREENSHOTS · 0');
  expect(await page.evaluate(() => (window as unknown as { __written: string[] }).__written.length)).toBe(150);
});

test('deletes a selection, a day and a date range, each after counting it', async ({ page }) => {
  const machine = await knownScreenshots();
  await openScreenshots(page, machine);
  const notice = workstation(page)
    .getByRole('status')
    .filter({ hasText: /^Deleted / });

  // Two tiles of page 1.
  await page
    .getByRole('checkbox', { name: /^Select screenshot from / })
    .nth(0)
    .check();
  await page
    .getByRole('checkbox', { name: /^Select screenshot from / })
    .nth(1)
    .check();
  await page.getByRole('region', { name: 'Selection' }).getByRole('button', { name: 'Delete selected' }).click();
  const selected = page.getByRole('dialog', { name: 'Delete 2 selected screenshots' });
  await expect(selected).toContainText('2 selected');
  await selected.getByRole('button', { name: 'Delete 2 screenshots' }).click();
  await expect(notice).toContainText(/^Deleted 2 screenshots/);
  await expect(headerCount(page)).toHaveText('TASK SCREENSHOTS · 148');

  // The earlier day, on page 2: thirty need the count typed.
  await page
    .getByRole('navigation', { name: 'screenshots pages (top)' })
    .getByRole('button', { name: 'Page 2' })
    .click();
  await daySection(page, EARLIER_DAY).getByRole('button', { name: 'Delete all from this day' }).click();
  const day = page.getByRole('dialog', { name: `Delete all screenshots from ${longDate(EARLIER_DAY)}` });
  const confirmDay = day.getByRole('button', { name: 'Delete 30 screenshots' });
  await expect(confirmDay).toBeDisabled();
  await day.getByRole('textbox', { name: 'Type 30 to confirm' }).fill('30');
  await confirmDay.click();
  await expect(notice).toContainText(/^Deleted 30 screenshots/);
  await expect(headerCount(page)).toHaveText('TASK SCREENSHOTS · 118');

  // The later day as a range of one date.
  await page.getByLabel('From', { exact: true }).fill(LATER_DAY);
  await page.getByLabel('To', { exact: true }).fill(LATER_DAY);
  await expect(headerCount(page)).toHaveText('TASK SCREENSHOTS · 118');
  await workstation(page).getByRole('button', { name: 'Delete this range' }).click();
  const range = page.getByRole('dialog', { name: 'Delete screenshots in this date range' });
  await expect(range.locator('dd').first()).toHaveText(longDate(LATER_DAY));
  await range.getByRole('textbox', { name: 'Type 118 to confirm' }).fill('118');
  await range.getByRole('button', { name: 'Delete 118 screenshots' }).click();
  await expect(notice).toContainText(/^Deleted 118 screenshots/);
  await expect(workstation(page).getByText('No screenshots in this date range')).toBeVisible();
  await page.getByRole('button', { name: 'Clear', exact: true }).click();
  await expect(workstation(page).getByText('No screenshots yet')).toBeVisible();
});

test('a changed selection is asked again, and more than 200 are deleted in the background', async ({ page }) => {
  const machine = await knownScreenshots();
  await testControl('retention/aged-items', { kind: 'Screenshot', count: 100, vmId: machine.id, hoursOld: 2 });
  await testControl('retention/job-pace', { batchSize: 50, pauseMs: 400 });
  await openScreenshots(page, machine, 250);

  await workstation(page).getByRole('button', { name: 'Delete all for employee' }).click();
  const dialog = page.getByRole('dialog', { name: `Delete all screenshots for ${machine.employeeName}` });
  await expect(dialog).toContainText('This many are deleted in the background with progress shown here.');
  await dialog.getByRole('textbox', { name: 'Type 250 to confirm' }).fill('250');
  // Another screenshot arrives before the deletion is confirmed: the count no longer holds.
  await oneMoreScreenshot(machine);
  await dialog.getByRole('button', { name: 'Delete 250 screenshots' }).click();
  await expect(dialog.getByRole('alert')).toHaveText('The selection changed. Review it and confirm again.');
  await expect(headerCount(page)).toHaveText('TASK SCREENSHOTS · 251');
  await dialog.getByRole('button', { name: 'Cancel' }).click();

  await workstation(page).getByRole('button', { name: 'Delete all for employee' }).click();
  await dialog.getByRole('textbox', { name: 'Type 251 to confirm' }).fill('251');
  await dialog.getByRole('button', { name: 'Delete 251 screenshots' }).click();
  await expect(workstation(page).locator('.vt-deletion-job')).toContainText('Deleting in the background');
  await expect(
    workstation(page)
      .getByRole('status')
      .filter({ hasText: /^Deleted 251 screenshots · .+ freed\./ }),
  ).toBeVisible({
    timeout: 15_000,
  });
  await expect(workstation(page).locator('.vt-deletion-job')).toHaveCount(0);
  await expect(workstation(page).getByText('No screenshots yet')).toBeVisible();
});
