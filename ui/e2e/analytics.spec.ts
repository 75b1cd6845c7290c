import type { Page } from '@playwright/test';
import { expect, test } from './fixtures';
import { fleet, hub } from './hub-control';
import { scanInEachPalette, type PageState } from './page-states';
import { openConsoleAt } from './shell-helpers';

// The Analytics page and the drawer's report tab against the stand-in's seeded activity:
// every enrolled machine's employee works a believable week, categorised by the seeded rules.

const DRAWER = '.vt-drawer[role="dialog"]';
const drawer = (page: Page) => page.locator(DRAWER);
const figure = (page: Page, name: string) => page.getByRole('region', { name, exact: true });
const splitRow = (page: Page, label: string) =>
  page
    .getByRole('region', { name: 'Total tracked time' })
    .getByRole('listitem')
    .filter({ hasText: new RegExp(`^${label}`) });

/** The whole percent at the end of a split row ("6h 5m · 12%"). */
async function share(page: Page, label: string): Promise<number> {
  const text = (await splitRow(page, label).textContent()) ?? '';
  const found = /(\d+)%$/.exec(text);
  if (!found) throw new Error(`no share in "${text}"`);
  return Number(found[1]);
}

async function analyticsPage(page: Page): Promise<void> {
  await openConsoleAt(page, '/analytics');
  await expect(figure(page, 'Total Tracked')).toBeVisible();
  await expect(page.getByRole('button', { name: /^Delete rule / }).first()).toBeVisible();
}

async function reportTab(page: Page): Promise<string> {
  const first = (await fleet())[0];
  if (!first) throw new Error('the stand-in has no machines');
  await openConsoleAt(page, '/vms');
  await page
    .locator(`tr[data-machine="${first.id}"]`)
    .getByRole('button', { name: /^Details of / })
    .click();
  await drawer(page).getByRole('tab', { name: 'Report' }).click();
  await expect(drawer(page).getByText('No report for this day yet')).toBeVisible();
  return first.id;
}

test.beforeEach(async () => {
  await hub.simulation(false);
});

test('the Analytics page splits the fleet week, follows scope and period, and a rule moves time between categories', async ({
  page,
  api,
}) => {
  await analyticsPage(page);
  await expect(page.getByRole('button', { name: '7 days' })).toHaveAttribute('aria-pressed', 'true');
  await expect(figure(page, 'Total Tracked')).toContainText('across the fleet');
  await expect(figure(page, 'Applications')).toContainText('Top: ');
  const unproductiveBefore = await share(page, 'Unproductive');
  const productiveBefore = await share(page, 'Productive');

  // One machine over the last 24 hours.
  const scope = page.getByRole('combobox', { name: 'Show analytics for' });
  const machine = (await scope.locator('option').nth(1).textContent()) ?? '';
  await scope.selectOption({ label: machine });
  await page.getByRole('button', { name: 'Today' }).click();
  await expect(page.getByRole('button', { name: 'Today' })).toHaveAttribute('aria-pressed', 'true');
  await expect(figure(page, 'Total Tracked').or(page.getByText('No activity recorded for this period'))).toBeVisible();
  const last = new URL(
    api.requests
      .filter((r) => r.url().includes('/api/activity/summary'))
      .at(-1)!
      .url(),
  );
  expect(last.searchParams.get('vmId')).not.toBeNull();
  const hours =
    (Date.parse(last.searchParams.get('toUtc')!) - Date.parse(last.searchParams.get('fromUtc')!)) / 3_600_000;
  expect(hours).toBe(24);
  await scope.selectOption({ label: 'All employees' });
  await page.getByRole('button', { name: '7 days' }).click();
  await expect(figure(page, 'Total Tracked')).toBeVisible();

  // Outlook is neutral under the seeded rules; a rule of priority 0 makes it unproductive, past weeks too.
  await page.getByRole('combobox', { name: 'Category' }).selectOption('Unproductive');
  const pattern = page.getByRole('textbox', { name: 'Pattern' });
  await pattern.fill('Microsoft Outlook');
  await pattern.press('Enter');
  await expect(page.getByRole('button', { name: 'Delete rule Microsoft Outlook' })).toBeVisible();
  await expect(pattern).toHaveValue('');
  await expect.poll(() => share(page, 'Unproductive')).toBeGreaterThan(unproductiveBefore + 3);
  expect(await share(page, 'Productive')).toBeLessThanOrEqual(productiveBefore + 1);

  await page.getByRole('button', { name: 'Delete rule Microsoft Outlook' }).click();
  await expect(page.getByRole('button', { name: 'Delete rule Microsoft Outlook' })).toHaveCount(0);
  await expect.poll(() => share(page, 'Unproductive')).toBeLessThanOrEqual(unproductiveBefore + 1);
});

test("the drawer's report tab generates the day's report and regenerates it", async ({ page, api }) => {
  const id = await reportTab(page);
  const generate = `/api/vms/${id}/reports/generate`;
  const day = await drawer(page).getByLabel('DAY', { exact: true }).inputValue();
  expect(day).toBe(new Date().toISOString().slice(0, 10));
  await drawer(page).getByRole('button', { name: 'Generate report' }).click();
  await expect(drawer(page).getByText('End-of-day summary')).toBeVisible();
  await expect(drawer(page).getByText('Template', { exact: true })).toHaveAttribute(
    'title',
    'Deterministic summary (no Claude key configured)',
  );
  await drawer(page).getByRole('button', { name: 'Regenerate' }).click();
  await expect.poll(() => api.bodiesOf('POST', generate)).toEqual([{ date: day }, { date: day }]);
  await expect(drawer(page).getByRole('button', { name: 'Regenerate' })).toBeEnabled();

  // Another day has its own report.
  const earlier = new Date(Date.now() - 7 * 86_400_000).toISOString().slice(0, 10);
  await drawer(page).getByLabel('DAY', { exact: true }).fill(earlier);
  await expect(drawer(page).getByText('No report for this day yet')).toBeVisible();
  await drawer(page).getByRole('button', { name: 'Generate report' }).click();
  await expect(drawer(page).getByText(/^PRODUCTIVITY · .+ tracked$/)).toBeVisible();
  await expect(drawer(page).getByText(/^Generated /)).toBeVisible();
});

const states: PageState[] = [
  { name: 'analytics', alsoAt: [{ width: 1024, height: 700 }], reach: analyticsPage },
  {
    name: 'machines-drawer-report',
    alsoAt: [{ width: 1024, height: 700 }],
    scope: DRAWER,
    async reach(page) {
      await reportTab(page);
      await drawer(page).getByRole('button', { name: 'Generate report' }).click();
      await expect(drawer(page).getByText('End-of-day summary')).toBeVisible();
    },
  },
];

scanInEachPalette('analytics', states);
