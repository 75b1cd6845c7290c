// The Dashboard against the stand-in: figures computed here from the service's own list, the
// activity summary and its failure, search over the cards, the windowed grid, and the
// "Varnel AI" panel opened from another page.
import type { Page } from '@playwright/test';
import { consoleFrame, expect, test } from './fixtures';
import { fleet, hub, type FleetMachine } from './hub-control';
import { signInAt } from './shell-helpers';
import { standIn } from './stand-in';

type Machine = FleetMachine & { department?: string; vmCode?: string; tailscaleAddress?: string };

const ATTENTION = new Set(['Error', 'AgentStopped', 'UpdateRequired']);
const TRANSITIONAL = new Set(['Connecting', 'Reconnecting']);
const KNOWN = new Set(['Online', ...ATTENTION, ...TRANSITIONAL]);

function expectedFigures(machines: Machine[]) {
  const total = machines.length;
  const connected = machines.filter((m) => m.status === 'Online').length;
  const attention = machines.filter((m) => ATTENTION.has(m.status)).length;
  const transitional = machines.filter((m) => TRANSITIONAL.has(m.status)).length;
  const offline = machines.filter((m) => !KNOWN.has(m.status)).length;
  const people = new Set(machines.map((m) => m.employeeName).filter((n) => n.trim() !== '')).size;
  const uptime = total === 0 ? 0 : Math.round((connected / total) * 1000) / 10;
  return { total, connected, attention, transitional, offline, people, uptime: `${uptime.toFixed(1)}%` };
}

const grouped = (n: number) => n.toLocaleString('en-US');

/** A figure card's final value (the counting numbers' spoken text) and its footnote. */
async function figure(page: Page, title: string) {
  const card = page.getByRole('region', { name: title });
  const values = await card.locator('.vt-dash-figure__value .visually-hidden').allTextContents();
  return { value: values.join(' / '), foot: (await card.locator('.vt-dash-figure__foot').textContent()) ?? '' };
}

function durationText(seconds: number): string {
  return `${Math.floor(seconds / 3600)}h ${Math.round((seconds % 3600) / 60)}m`;
}

async function openDashboard(page: Page): Promise<Machine[]> {
  // Statuses hold still, so the page and the test read the same fleet.
  await hub.simulation(false);
  const machines = (await fleet()) as Machine[];
  await signInAt(page, '/');
  await expect(page.getByRole('heading', { name: /^Welcome back, / })).toBeVisible();
  await expect(consoleFrame(page).healthPill).not.toHaveText('No VMs enrolled');
  return machines;
}

test('the figures, attention list and insights match the stand-in\'s fleet', async ({ page }) => {
  const machines = await openDashboard(page);
  const want = expectedFigures(machines);
  expect(want.total).toBeGreaterThan(0);

  await expect.poll(async () => (await figure(page, 'Connected VMs')).value).toBe(`${grouped(want.connected)} / ${grouped(want.total)}`);
  expect((await figure(page, 'Connected VMs')).foot).toContain(`${want.connected} of ${want.total} online`);
  expect((await figure(page, 'Connected VMs')).foot).toContain(want.uptime);
  expect(await figure(page, 'People')).toEqual({
    value: grouped(want.people),
    foot: want.people === 1 ? '1 person monitored' : `${want.people} people monitored`,
  });
  expect((await figure(page, 'Needs Attention')).value).toBe(grouped(want.attention));
  expect((await figure(page, 'Uptime Rate')).value).toBe(want.uptime);

  const attentionRows = page.getByRole('list', { name: 'Machines needing attention' }).getByRole('listitem');
  await expect(attentionRows).toHaveCount(Math.min(6, want.attention));
  const firstAttention = machines.find((m) => ATTENTION.has(m.status));
  if (firstAttention) await expect(attentionRows.first()).toContainText(firstAttention.name);

  const insights = page.locator('.vt-dash-insights li');
  await expect(insights.first()).toHaveText(
    `${want.connected} of ${want.total} VM${want.total === 1 ? '' : 's'} ${want.connected === 1 ? 'is' : 'are'} currently connected and available.`,
  );
  expect(await insights.count()).toBeLessThanOrEqual(6);
  if (want.attention > 0) {
    await expect(page.locator('[data-pill="intelligence"]')).toHaveText(
      `${want.attention} VM${want.attention === 1 ? '' : 's'} need${want.attention === 1 ? 's' : ''} review`,
    );
  }

  // A status change pushed by the service moves the figures without a reload.
  const online = machines.find((m) => m.status === 'Online');
  if (online) {
    await hub.setStatus(online.id, 'Error');
    await expect.poll(async () => (await figure(page, 'Needs Attention')).value).toBe(grouped(want.attention + 1));
    expect((await figure(page, 'Connected VMs')).value).toBe(`${grouped(want.connected - 1)} / ${grouped(want.total)}`);
  }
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

test('search filters the cards as typed and leaves the figures over the whole fleet', async ({ page }) => {
  const machines = await openDashboard(page);
  const want = expectedFigures(machines);
  const search = consoleFrame(page).search;
  const target = machines[0] as Machine;
  const word = target.employeeName.split(' ')[0] as string;
  const text = word.toLowerCase();
  const matching = machines.filter((m) =>
    [m.employeeName, m.name, m.department ?? '', m.vmCode ?? ''].some((f) => f.toLowerCase().includes(text)) ||
    (m.tailscaleAddress ?? '').includes(word),
  );

  await search.fill(word);
  const heading = page.getByRole('heading', { name: /^Virtual Machines/ });
  await expect(heading).toHaveText(`Virtual Machines — ${matching.length} result${matching.length === 1 ? '' : 's'} for "${word}"`);
  const cards = page.getByRole('list', { name: 'Machines', exact: true }).getByRole('listitem');
  await expect(cards.first()).toHaveAttribute('aria-setsize', String(matching.length));
  await expect(cards.first()).toHaveAccessibleName(`${matching[0]?.name}, ${matching[0]?.employeeName}`);

  await search.fill('no such machine anywhere');
  await expect(page.getByText('No VMs found')).toBeVisible();
  await expect(page.getByText('No results match "no such machine anywhere"')).toBeVisible();
  expect((await figure(page, 'Connected VMs')).value).toBe(`${grouped(want.connected)} / ${grouped(want.total)}`);

  await page.getByRole('button', { name: 'Clear search' }).click();
  await expect(heading).toHaveText('Virtual Machines');
  await expect(cards.first()).toHaveAttribute('aria-setsize', String(want.total));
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
  await expect(last).toHaveAccessibleName(`${machines.at(-1)?.name}, ${machines.at(-1)?.employeeName}`);
  await expect(grid.locator('[aria-posinset="1"]')).toHaveCount(0);
});

test('the Varnel AI panel opens from the top bar on another page and closes with Escape', async ({ page }) => {
  await hub.simulation(false);
  const machines = (await fleet()) as Machine[];
  const want = expectedFigures(machines);
  await signInAt(page, '/logs');
  await expect(consoleFrame(page).healthPill).not.toHaveText('No VMs enrolled');
  const button = page.getByRole('button', { name: 'Varnel AI', exact: true });
  await expect(button).toHaveAttribute('aria-expanded', 'false');
  await button.click();

  const panel = page.getByRole('dialog', { name: 'Varnel AI' });
  await expect(panel).toBeVisible();
  await expect(panel).toBeFocused();
  await expect(button).toHaveAttribute('aria-expanded', 'true');
  expect((await panel.boundingBox())?.width).toBe(380);
  expect(await panel.evaluate((el) => Math.round(el.getBoundingClientRect().right))).toBe(1440);
  await expect(panel.getByText('Rule-based system insights')).toBeVisible();
  const tile = (label: string) => panel.locator(`[data-tile="${label}"] .vt-insights__tile-value`);
  await expect(tile('Connected VMs')).toHaveText(`${grouped(want.connected)} / ${grouped(want.total)}`);
  await expect(tile('Offline')).toHaveText(grouped(want.offline));
  await expect(tile('Need attention')).toHaveText(grouped(want.attention));
  await expect(tile('Total enrolled')).toHaveText(grouped(want.total));
  await expect(panel.locator('.vt-insights__bubble').first()).toContainText('currently connected and available.');
  await expect(panel.getByText(
    'These are rules over current VM status, not a language model — there is no free-text assistant in this build. Informational only · cannot control employee VMs.',
  )).toBeVisible();

  await page.keyboard.press('Escape');
  await expect(panel).toHaveCount(0);
  await expect(button).toBeFocused();
  await expect(button).toHaveAttribute('aria-expanded', 'false');
  await expect(consoleFrame(page).title).toHaveText('Activity Logs');
});
