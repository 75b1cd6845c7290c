import type { Locator, Page } from '@playwright/test';
import { consoleFrame, expect, fleetListed, test } from './fixtures';
import { fleet } from './hub-control';
import { openConsoleAt } from './shell-helpers';

// The console at the window sizes people use, from a wide screen down to 800 wide: the frame,
// its menus and the pages fit the window, and nothing needs a sideways scroll.

const SIZES = [
  { width: 1440, height: 900 },
  { width: 1024, height: 700 },
  { width: 800, height: 700 },
];

async function noSidewaysScroll(page: Page, when: string): Promise<void> {
  const widths = await page.evaluate(() => ({ page: document.documentElement.scrollWidth, window: window.innerWidth }));
  expect(widths.page, `page width ${when}`).toBeLessThanOrEqual(widths.window);
}

/** Wholly inside the window, and what the pointer would press at its centre. */
async function expectOnScreen(target: Locator, name: string): Promise<void> {
  const box = await target.boundingBox();
  expect(box, name).not.toBeNull();
  const shown = await target.evaluate((element) => {
    const r = element.getBoundingClientRect();
    const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    return { inside: r.left >= 0 && r.right <= window.innerWidth, hit: hit !== null && element.contains(hit) };
  });
  expect(shown, name).toEqual({ inside: true, hit: true });
}

for (const size of SIZES) {
  test.describe(`${size.width} x ${size.height}`, () => {
    test.use({ viewport: size });

    test('the top bar fits with its controls on screen; the bell and the status menu open without a sideways scroll', async ({
      page,
    }) => {
      await openConsoleAt(page, '/');
      const frame = consoleFrame(page);
      await fleetListed(page);
      await noSidewaysScroll(page, 'with the dashboard');
      for (const control of [
        frame.bell,
        frame.theme,
        page.getByRole('button', { name: /Varnel AI/ }),
        page.locator('.vt-topbar .vt-avatar'),
      ]) {
        await expectOnScreen(control, (await control.getAttribute('aria-label')) ?? 'top bar control');
      }
      // The search shows its whole placeholder, or is a button that opens it.
      const searchButton = page.getByRole('button', { name: 'Open search' });
      if (await frame.search.isVisible()) expect((await frame.search.boundingBox())?.width).toBeGreaterThanOrEqual(200);
      else await expectOnScreen(searchButton, 'search button');

      await frame.bell.click();
      await expect(frame.panel).toBeVisible();
      await expectOnScreen(frame.panel.getByRole('heading', { name: 'Notifications' }), 'bell panel');
      await noSidewaysScroll(page, 'with the bell open');
      await page.keyboard.press('Escape');

      const status = page.getByRole('button', { name: 'Fleet status' });
      if (await status.isVisible()) {
        await status.click();
        await expectOnScreen(frame.healthPill, 'health pill');
        await expectOnScreen(frame.posturePill, 'posture pill');
        await noSidewaysScroll(page, 'with the status menu open');
        await page.keyboard.press('Escape');
        await expect(frame.healthPill).toBeHidden();
      } else {
        await expectOnScreen(frame.healthPill, 'health pill');
      }
    });

    test('Virtual Machines keeps every row’s actions on screen, and the drawer’s badges whole', async ({ page }) => {
      const first = (await fleet())[0];
      if (!first) throw new Error('the stand-in has no machines');
      await openConsoleAt(page, '/vms');
      const row = page.locator(`tr[data-machine="${first.id}"]`);
      await expect(row).toBeVisible();
      await noSidewaysScroll(page, 'with the machine table');
      await expectOnScreen(row.getByRole('button', { name: /^Details of / }), 'Details');
      await expectOnScreen(row.getByRole('button', { name: /^Delete / }), 'Delete');
      if (size.width >= 1440) {
        // Beside the wide sidebar the table needs no scroll of its own to reach "Last Seen".
        const wrap = page.locator('.vt-machines__table-wrap');
        expect(await wrap.evaluate((element) => element.scrollWidth - element.clientWidth)).toBeLessThanOrEqual(0);
        await expectOnScreen(page.getByRole('columnheader', { name: 'Last Seen' }), 'Last Seen');
      }

      await row.getByRole('button', { name: /^Details of / }).click();
      const drawer = page.locator('.vt-drawer[role="dialog"]');
      const badge = drawer
        .locator('.vt-drawer__presence')
        .getByText(/^(Monitoring System Active|Live Monitoring Active)$/);
      await expect(badge).toBeVisible();
      await expectOnScreen(badge, 'watch badge');
      expect(
        await badge.evaluate(
          (element) => element.scrollWidth <= element.clientWidth && element.getBoundingClientRect().height < 40,
        ),
      ).toBe(true);
      await noSidewaysScroll(page, 'with the drawer open');
    });
  });
}

test('at 900 wide beside the sidebar the search is a button that opens the field, and Escape folds it', async ({
  page,
}) => {
  await page.setViewportSize({ width: 900, height: 700 });
  await openConsoleAt(page, '/vms');
  const frame = consoleFrame(page);
  const open = page.getByRole('button', { name: 'Open search' });
  await expect(frame.search).toBeHidden();
  await open.click();
  await expect(frame.search).toBeFocused();
  await expectOnScreen(frame.search, 'search field');
  await page.keyboard.type('zzz-no-such-machine');
  await expect(page.getByText('No VMs match the current filter')).toBeVisible();
  await page.keyboard.press('Escape');
  await expect(frame.search).toBeHidden();
  await expect(open).toBeFocused();
  await noSidewaysScroll(page, 'with the search folded');
});

test('the top bar hides what scrolls beneath it', async ({ page }) => {
  await openConsoleAt(page, '/');
  const alpha = await page.locator('.vt-topbar').evaluate((element) => {
    const colour = getComputedStyle(element).backgroundColor;
    const parts = colour.match(/[\d.]+/g) ?? [];
    return parts.length === 4 ? Number(parts[3]) : 1;
  });
  expect(alpha).toBe(1);
});

test('Dashboard cards with the sidebar collapsed show whole names and machine codes', async ({ page }) => {
  await openConsoleAt(page, '/');
  await page.getByRole('button', { name: 'Collapse sidebar' }).click();
  const cards = page.getByRole('list', { name: 'Machines', exact: true });
  await expect(cards.getByRole('listitem').first()).toBeVisible();
  await cards.scrollIntoViewIfNeeded();
  const cut = await cards.evaluate((list) =>
    [...list.querySelectorAll('.vt-machine-card__employee, .vt-machine-card__name')]
      .filter((element) => element.scrollWidth > element.clientWidth || element.scrollHeight > element.clientHeight + 1)
      .map((element) => element.textContent),
  );
  expect(cut).toEqual([]);
});
