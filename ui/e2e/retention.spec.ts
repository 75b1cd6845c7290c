import type { Page, Response } from '@playwright/test';
import { formatCount } from '../core/format/numbers';
import { expect, test } from './fixtures';
import { escaped, machineAt, retention, screenshotsOf } from './retention-control';

// Retention and bulk deletion through the Screenshots page against the stand-in: a stricter policy
// that the service questions, a deletion large enough to run as a job, and a selection that changed
// between counting and confirming.

const answerOf = (page: Page, method: string, path: string): Promise<Response> =>
  page.waitForResponse((r) => r.request().method() === method && new URL(r.url()).pathname === path);

test('a stricter policy names what it would delete and saves only when confirmed', async ({ page }) => {
  const machine = await machineAt(2);
  await retention.addAgedItems('Screenshot', 1200, { hoursOld: 30, vmId: machine.id });
  await screenshotsOf(page, machine);

  await page.getByRole('button', { name: /^Auto delete after 90 days/ }).click();
  const dialog = page.getByRole('dialog', { name: 'Storage & retention' });
  const editor = dialog.getByRole('region', { name: 'screenshots retention' });
  await expect(editor).toContainText('Using the default policy.');
  await editor.getByRole('combobox', { name: 'screenshots retention period' }).selectOption({ label: '24 hours' });
  const asked = answerOf(page, 'PUT', '/api/data-retention/screenshots');
  await editor.getByRole('button', { name: 'Save policy' }).click();
  const question = await asked;
  expect(question.status()).toBe(409);
  const { impact } = (await question.json()) as { impact: { eligibleCount: number } };
  expect(impact.eligibleCount).toBeGreaterThanOrEqual(1200);
  const count = formatCount(impact.eligibleCount);
  const box = editor.getByRole('alert');
  await expect(box).toContainText(`${count} screenshots (`);
  await expect(box).toContainText(
    ') are already older than 24 hours. They will be permanently deleted by the next cleanup, within 60 minutes of saving.',
  );

  const saved = answerOf(page, 'PUT', '/api/data-retention/screenshots');
  await box.getByRole('button', { name: `Save and delete ${count}` }).click();
  expect((await saved).status()).toBe(200);
  await expect(editor.getByRole('status')).toHaveText(
    /^Saved\. Screenshots older than 24 hours are removed from the server once an admin computer has saved them\./,
  );
  await expect(editor).toContainText('Last changed ');

  // The next cleanup removes them; the badge and the dialog tell.
  await retention.sweep();
  await dialog.getByRole('button', { name: 'Close' }).click();
  await page.getByRole('button', { name: /^Auto delete after 24 hours/ }).click();
  await expect(editor).toContainText(`: ${count} removed (`);
});

test('a deletion of more than 200 runs in the background with its progress to the end', async ({ page }) => {
  const machine = await machineAt(3);
  await retention.addAgedItems('Screenshot', 400, { hoursOld: 1, vmId: machine.id });
  // Slow enough that the page sees it part way.
  await retention.setJobPace(50, 250);
  await screenshotsOf(page, machine);

  await page.getByRole('button', { name: 'Delete all for employee' }).click();
  const dialog = page.getByRole('dialog', { name: `Delete all screenshots for ${machine.employeeName}` });
  const total = Number(
    await dialog
      .getByText(/^Type \d+ to confirm$/)
      .textContent()
      .then((t) => t?.match(/\d+/)?.[0]),
  );
  expect(total).toBeGreaterThanOrEqual(400);
  await expect(dialog).toContainText('This many are deleted in the background with progress shown here.');
  await dialog.getByLabel(`Type ${total} to confirm`).fill(String(total));
  await dialog.getByRole('button', { name: `Delete ${formatCount(total)} screenshots` }).click();
  await expect(dialog).toBeHidden();

  const progress = page.getByRole('status').filter({ hasText: 'Deleting in the background' });
  await expect(progress).toContainText(`all screenshots for ${machine.employeeName}`);
  await expect(progress).toContainText(new RegExp(`[1-9][\\d,]* of ${escaped(formatCount(total))}`));
  const bar = progress.getByRole('progressbar');
  await expect
    .poll(async () => Number(await bar.getAttribute('aria-valuenow')), { timeout: 20_000 })
    .toBeGreaterThan(0);
  await expect(
    page.getByText(new RegExp(`^Deleted ${escaped(formatCount(total))} screenshots · .+ freed\\.$`)),
  ).toBeVisible({
    timeout: 30_000,
  });
  await expect(progress).toBeHidden();
  await expect(page.getByRole('button', { name: 'Delete all for employee' })).toBeHidden();
});

test('a selection that changed before confirming is answered in the dialog, which stays open', async ({ page }) => {
  const machine = await machineAt(4);
  await screenshotsOf(page, machine);
  await page.getByRole('button', { name: 'Delete all for employee' }).click();
  const dialog = page.getByRole('dialog', { name: `Delete all screenshots for ${machine.employeeName}` });
  const confirm = dialog.getByRole('button', { name: /^Delete [\d,]+ screenshots?$/ });
  await expect(confirm).toBeVisible();
  const word = dialog.getByText(/^Type \d+ to confirm$/);
  if (await word.isVisible()) {
    const typed = (await word.textContent())?.match(/\d+/)?.[0] ?? '';
    await dialog.getByLabel(`Type ${typed} to confirm`).fill(typed);
  }
  // Captured before the count's cut-off, so they belong to the scope it covered.
  await retention.addAgedItems('Screenshot', 3, { hoursOld: 1, vmId: machine.id });
  await confirm.click();
  await expect(dialog.getByRole('alert')).toHaveText('The selection changed. Review it and confirm again.');
  await expect(dialog).toBeVisible();
});
