// The Dashboard against the stand-in: its figures over a fleet whose statuses are set by position
// (KNOWN_FLEET), the activity summary and its failure, search over machines registered for the
// test, the windowed grid, and the "Varnel AI" panel opened from another page.
import type { Page } from '@playwright/test';
import { consoleFrame, expect, fleetListed, test } from './fixtures';
import { addMachine, hub, knownFleet, KNOWN_FLEET, type FleetMachine } from './hub-control';
import { openConsoleAt } from './shell-helpers';
import { standIn } from './stand-in';

/** A card's spoken name: the machine's and the employee's names (each drawn in its own <bdi>). */
const cardName = (m: FleetMachine | undefined) => `${m?.name}, ${m?.employeeName}`;

/** A figure card's final value (the counting numbers' spoken text) and its footnote. */
async function figure(page: Page, title: string) {
  const card = page.getByRole('region', { name: title });
  const values = await card.locator('.vt-dash-figure__value .visually-hidden').allTextContents();
  return { value: values.join(' / '), foot: (await card.locator('.vt-dash-figure__foot').textContent()) ?? '' };
}

function durationText(seconds: number): string {
  return `${Math.floor(seconds / 3600)}h ${Math.round((seconds % 3600) / 60)}m`;
}

async function openDashboard(page: Page): Promise<FleetMachine[]> {
  const machines = await knownFleet();
  await openConsoleAt(page, '/');
  await expect(page.getByRole('heading', { name: /^Welcome back, / })).toBeVisible();
  await fleetListed(page);
  return machines;
}

test("the figures, attention list and insights match the stand-in's fleet", async ({ page }) => {
  const machines = await openDashboard(page);
  const { total, online, attention } = KNOWN_FLEET;

  await expect.poll(async () => (await figure(page, 'Connected VMs')).value).toBe('30 / 40');
  expect((await figure(page, 'Connected VMs')).foot).toContain('30 of 40 online');
  expect((await figure(page, 'Connected VMs')).foot).toContain(KNOWN_FLEET.uptime);
  expect(await figure(page, 'People')).toEqual({ value: '40', foot: '40 people monitored' });
  expect((await figure(page, 'Needs Attention')).value).toBe(String(attention));
  expect((await figure(page, 'Uptime Rate')).value).toBe(KNOWN_FLEET.uptime);

  const attentionRows = page.getByRole('list', { name: 'Machines needing attention' }).getByRole('listitem');
  await expect(attentionRows).toHaveCount(attention);
  await expect(attentionRows.first()).toContainText((machines[KNOWN_FLEET.firstAttention] as FleetMachine).name);

  const insights = page.locator('.vt-dash-insights li');
  await expect(insights.first()).toHaveText(`${online} of ${total} VMs are currently connected and available.`);
  expect(await insights.count()).toBeLessThanOrEqual(6);
  await expect(page.locator('[data-pill="intelligence"]')).toHaveText(`${attention} VMs need review`);

  // A status change pushed by the service moves the figures without a reload.
  await hub.setStatus((machines[0] as FleetMachine).id, 'Error');
  await expect.poll(async () => (await figure(page, 'Needs Attention')).value).toBe(String(attention + 1));
  expect((await figure(page, 'Connected VMs')).value).toBe('29 / 40');
});

test('the activity summary is asked for the last seven days and fills its panels', async ({ page, api }) => {
  const answered = page.waitForResponse((r) => new URL(r.url()).pathname === '/api/activity/summary');
  await openDashboard(page);
  const response = await answered;
  const query = new URL(response.url()).searchParams;
  expect([...query.keys()].sort()).toEqual(['fromUtc', 'toUtc']);
  const from = Date.parse(query.get('fromUtc') as string);
  const to = Date.parse(query.get('toUtc') as string);
  expect(to - from).toBe(10080 * 60_000);
  expect(api.paths().filter((p) => p === 'GET /api/activity/summary')).toHaveLength(1);

  expect(response.ok()).toBe(true);
  const summary = (await response.json()) as { totalSeconds: number; productiveSeconds: number };
  await expect(page.getByTestId('activity-total')).toHaveText(durationText(summary.totalSeconds));
  const share = summary.totalSeconds > 0 ? Math.round((summary.productiveSeconds / summary.totalSeconds) * 100) : 0;
  await expect(page.getByTestId('productive-share')).toHaveText(`${share}%`);
  await expect(page.getByText(`of ${durationText(summary.totalSeconds)} tracked`)).toBeVisible();
});

test('a failed activity summary leaves "—", "no data" and 0 % and shows no error', async ({ page }) => {
  await standIn.failNext('/api/activity/summary', 1, 500);
  await openDashboard(page);
  await expect.poll(() => standIn.calls('/api/activity/summary')).toBe(1);
  await expect(page.getByTestId('activity-total')).toHaveText('—');
  await expect(page.getByTestId('productive-share')).toHaveText('0%');
  await expect(page.getByText('no data')).toBeVisible();
  await expect(page.getByText('of — tracked')).toBeVisible();
  await expect(page.getByText('Failed to load analytics.')).toHaveCount(0);
});

test('search filters the cards as typed by name, employee, address and code, and leaves the figures over the whole fleet', async ({
  page,
}) => {
  await knownFleet();
  const first = await addMachine({
    name: 'ZEPH-01',
    employeeName: 'Quincy Zephyrine',
    department: 'Finance',
    tailscaleAddress: '100.127.201.7',
  });
  const second = await addMachine({
    name: 'ZEPH-02',
    employeeName: 'Ottoline Brack',
    department: 'Finance',
    tailscaleAddress: '100.127.201.8',
  });
  await openConsoleAt(page, '/');
  const search = consoleFrame(page).search;
  const heading = page.getByRole('heading', { name: /^Virtual Machines/ });
  const cards = page.getByRole('list', { name: 'Machines', exact: true }).getByRole('listitem');

  const cases = [
    { word: 'zeph', found: [first, second] }, // both names, one employee, any case
    { word: 'Quincy', found: [first] }, // employee only
    { word: '100.127.201.8', found: [second] }, // address
    { word: first.vmCode, found: [first] }, // the code the service gave it
  ];
  for (const c of cases) {
    await search.fill(c.word);
    const noun = c.found.length === 1 ? 'result' : 'results';
    await expect(heading).toHaveText(`Virtual Machines — ${c.found.length} ${noun} for "${c.word}"`);
    await expect(cards.first()).toHaveAttribute('aria-setsize', String(c.found.length));
    await expect(cards.first()).toHaveAccessibleName(cardName(c.found[0]));
  }

  await search.fill('no such machine anywhere');
  await expect(page.getByText('No VMs found')).toBeVisible();
  await expect(page.getByText('No results match "no such machine anywhere"')).toBeVisible();
  expect((await figure(page, 'Connected VMs')).value).toBe('30 / 42');

  await page.getByRole('button', { name: 'Clear search' }).click();
  await expect(heading).toHaveText('Virtual Machines');
  await expect(cards.first()).toHaveAttribute('aria-setsize', '42');
});

test('the card grid draws the rows near the view and keeps the height of the rest', async ({ page }) => {
  const machines = await openDashboard(page);
  const grid = page.getByRole('list', { name: 'Machines', exact: true });
  const last = grid.locator(`[aria-posinset="${machines.length}"]`);
  await expect(grid.getByRole('listitem').first()).toBeVisible();
  const drawn = await grid.getByRole('listitem').count();
  expect(drawn).toBeLessThan(machines.length);
  await expect(last).toHaveCount(0);
  await last.page().evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight));
  await expect(last).toBeVisible();
  await expect(last).toHaveAccessibleName(cardName(machines.at(-1)));
  await expect(grid.locator('[aria-posinset="1"]')).toHaveCount(0);
});

test('the Varnel AI panel opens from the top bar on another page and closes with Escape', async ({ page }) => {
  await knownFleet();
  await openConsoleAt(page, '/logs');
  await fleetListed(page);
  const button = page.getByRole('button', { name: 'Varnel AI', exact: true });
  await expect(button).toHaveAttribute('aria-expanded', 'false');
  await button.click();

  const panel = page.getByRole('dialog', { name: 'Varnel AI' });
  await expect(panel).toBeVisible();
  await expect(panel).toBeFocused();
  await expect(button).toHaveAttribute('aria-expanded', 'true');
  // Measured where it comes to rest, once its slide-in has finished.
  await panel.evaluate((el) => Promise.all(el.getAnimations().map((a) => a.finished)));
  expect((await panel.boundingBox())?.width).toBe(380);
  expect(await panel.evaluate((el) => Math.round(el.getBoundingClientRect().right))).toBe(1440);
  await expect(panel.getByText('Rule-based system insights')).toBeVisible();
  const tile = (label: string) => panel.locator(`[data-tile="${label}"] .vt-insights__tile-value`);
  await expect(tile('Connected VMs')).toHaveText('30 / 40');
  await expect(tile('Offline')).toHaveText(String(KNOWN_FLEET.offline));
  await expect(tile('Need attention')).toHaveText(String(KNOWN_FLEET.attention));
  await expect(tile('Total enrolled')).toHaveText('40');
  await expect(panel.locator('.vt-insights__bubble').first()).toContainText('currently connected and available.');
  await expect(
    panel.getByText(
      'These are rules over current VM status, not a language model — there is no free-text assistant in this build. Informational only · cannot control employee VMs.',
    ),
  ).toBeVisible();

  await page.keyboard.press('Escape');
  await expect(panel).toHaveCount(0);
  await expect(button).toBeFocused();
  await expect(button).toHaveAttribute('aria-expanded', 'false');
  await expect(consoleFrame(page).title).toHaveText('Activity Logs');
});
