import { consoleFrame, expect, fleetListed, preference, signInScreen, signOutFromConsole, test } from './fixtures';
import { historyLength, pathname, openConsoleAt } from './shell-helpers';
import { standIn } from './stand-in';

test.describe('addresses and history', () => {
  test('an address names the page to open', async ({ page }) => {
    await openConsoleAt(page, '/recordings');
    const frame = consoleFrame(page);
    await expect(frame.title).toHaveText('Recordings');
    await expect(frame.nav.getByRole('button', { name: 'Recordings' })).toHaveAttribute('aria-current', 'page');
  });

  test('a page not built yet shows its title and one line saying so', async ({ page }) => {
    await openConsoleAt(page, '/settings');
    await expect(consoleFrame(page).title).toHaveText('Settings');
    const area = page.getByRole('main', { name: 'Settings' });
    await expect(area.getByRole('heading', { level: 2, name: 'Settings' })).toBeVisible();
    await expect(area.getByText('This page is not available in this version yet.')).toBeVisible();
  });

  for (const path of ['/nowhere/at/all', '/varneldns']) {
    test(`${path} opens the Dashboard`, async ({ page }) => {
      await openConsoleAt(page, path);
      await expect(consoleFrame(page).title).toHaveText('Dashboard');
    });
  }

  test('choosing pages adds entries, choosing the current page adds none, and back and forward follow them', async ({
    page,
  }) => {
    await openConsoleAt(page, '/');
    const frame = consoleFrame(page);
    const start = await historyLength(page);

    await frame.nav.getByRole('button', { name: 'Virtual Machines' }).click();
    await expect(frame.title).toHaveText('Virtual Machines');
    expect(await pathname(page)).toBe('/vms');
    await frame.nav.getByRole('button', { name: 'Virtual Machines' }).click();
    await frame.nav.getByRole('button', { name: 'Activity Logs' }).click();
    await expect(frame.title).toHaveText('Activity Logs');
    expect(await historyLength(page)).toBe(start + 2);

    await page.goBack();
    await expect(frame.title).toHaveText('Virtual Machines');
    await page.goBack();
    await expect(frame.title).toHaveText('Dashboard');
    await page.goForward();
    await expect(frame.title).toHaveText('Virtual Machines');
  });

  test('the search box is cleared by choosing another page and is dimmed where it does not apply', async ({ page }) => {
    await openConsoleAt(page, '/employees');
    const frame = consoleFrame(page);
    await frame.search.fill('maria');
    await frame.nav.getByRole('button', { name: 'Virtual Machines' }).click();
    await expect(frame.search).toHaveValue('');
    await expect(frame.search).toBeEnabled();
    await frame.nav.getByRole('button', { name: 'Settings' }).click();
    await expect(frame.search).toBeDisabled();
  });

  test('a Read-Only Monitor at "/" lands on Employees', async ({ page }) => {
    await openConsoleAt(page, '/', 'ReadOnlyMonitor');
    const frame = consoleFrame(page);
    await expect(frame.title).toHaveText('Employees');
    await expect.poll(() => pathname(page)).toBe('/employees');
    await expect(frame.nav.getByRole('button', { name: 'Dashboard' })).toHaveCount(0);
    // The monitor's Logs tab is at None.
    await expect(frame.nav.getByRole('button', { name: 'Activity Logs' })).toHaveCount(0);
  });

  test('the VarnelDNS entry is there while the service says it is enabled, and not after a failed status', async ({
    page,
  }) => {
    await openConsoleAt(page, '/');
    await expect(consoleFrame(page).nav.getByRole('button', { name: 'VarnelDNS' })).toBeVisible();
    await signOutFromConsole(page);
    await standIn.failNext('/api/varneldns/status', 1, 500);
    // The polls keep the network busy; wait for the refused status itself.
    const refused = page.waitForResponse((r) => r.url().endsWith('/api/varneldns/status') && r.status() === 500);
    await openConsoleAt(page, '/');
    await refused;
    await expect(consoleFrame(page).nav.getByRole('button', { name: 'Analytics' })).toBeVisible();
    await expect(consoleFrame(page).nav.getByRole('button', { name: 'VarnelDNS' })).toHaveCount(0);
  });
});

test.describe('watch lists and the machine list', () => {
  test('the seeded watch lists feed the bell and its panel', async ({ page }) => {
    const maintenance = page.waitForResponse((r) => r.url().endsWith('/api/monitoring-policies/maintenance'));
    const installs = page.waitForResponse((r) => r.url().endsWith('/api/install-requests/pending'));
    await openConsoleAt(page, '/');
    const maintenanceCount = ((await (await maintenance).json()) as unknown[]).length;
    const installCount = ((await (await installs).json()) as unknown[]).length;
    expect(maintenanceCount).toBeGreaterThan(1);
    expect(installCount).toBeGreaterThan(1);

    const frame = consoleFrame(page);
    await expect(frame.bell).toHaveAttribute('aria-label', /^\d+ notifications$/);
    await frame.bell.click();
    await expect(frame.panel).toContainText(
      `${maintenanceCount} machines have protection suspended (maintenance mode)`,
    );
    await expect(frame.panel).toContainText(`${installCount} installs are waiting for your approval`);
    await expect(frame.panel).toContainText("open the computer's Software tab to approve or deny.");
    const items = await frame.panel.getByRole('listitem').count();
    await expect(frame.bell).toHaveAttribute('aria-label', `${items} notifications`);
    await expect(page.locator('.vt-bell__badge')).toHaveText(String(items));

    // A press outside closes the panel.
    await frame.title.click();
    await expect(frame.panel).toHaveCount(0);
  });

  test('a failed machine-list load shows the red banner, and Retry loads the list', async ({ page }) => {
    await standIn.failNext('/api/vms', 1, 500, { message: 'The machine store is unavailable.', code: 'store_down' });
    await openConsoleAt(page, '/');
    const banner = page.getByRole('alert').filter({ hasText: 'Could not load virtual machines' });
    await expect(banner).toContainText('The machine store is unavailable. The list below is not showing this estate.');
    await consoleFrame(page).bell.click();
    await expect(consoleFrame(page).panel).toContainText('Could not check for problems');
    await consoleFrame(page).title.click();

    await banner.getByRole('button', { name: 'Retry' }).click();
    await expect(banner).toHaveCount(0);
    await fleetListed(page);
  });

  test('a required password change shows the blue banner without Retry', async ({ page }) => {
    await standIn.failNext('/api/vms', 1, 403, {
      message: 'Change your password first.',
      code: 'password_change_required',
    });
    await openConsoleAt(page, '/');
    const banner = page.locator('.vt-banner--info');
    await expect(banner).toContainText('Password change required');
    await expect(banner).toContainText(
      'Change your password first. Open the profile menu at the bottom of the sidebar and choose Change Password.',
    );
    await expect(banner.getByRole('button')).toHaveCount(0);
  });

  test('a refused refresh returns to the sign-in screen with its notice', async ({ page }) => {
    await standIn.failNext('/api/vms', 1, 500);
    await openConsoleAt(page, '/');
    const retry = page.getByRole('button', { name: 'Retry' });
    await expect(retry).toBeVisible();
    await standIn.refuseRefresh(true);
    await standIn.failNext('/api/vms', 1, 401);
    await retry.click();
    const form = signInScreen(page);
    await expect(form.heading).toHaveText('Welcome back');
    await expect(form.notice).toHaveText('Your session expired \u2014 please sign in again.');
    expect(await preference(page, 'varnelpro.hadSession')).toBeNull();
  });
});

test.describe('theme and layout', () => {
  test('the chosen theme survives a reload', async ({ page }) => {
    await openConsoleAt(page, '/');
    const frame = consoleFrame(page);
    const before = await page.locator('html').getAttribute('data-theme');
    const after = before === 'dark' ? 'light' : 'dark';
    await frame.theme.click();
    await expect(page.locator('html')).toHaveAttribute('data-theme', after);
    await expect(frame.theme).toHaveAttribute(
      'title',
      after === 'dark' ? 'Switch to light mode' : 'Switch to dark mode',
    );
    expect(await preference(page, 'vp-theme')).toBe(after);
    await page.reload();
    await expect(frame.profile).toBeVisible();
    await expect(page.locator('html')).toHaveAttribute('data-theme', after);
  });

  test('the wide sidebar collapses to icons and back', async ({ page }) => {
    await openConsoleAt(page, '/');
    const sidebar = page.locator('#vt-sidebar');
    expect((await sidebar.boundingBox())?.width).toBe(240);
    await page.getByRole('button', { name: 'Collapse sidebar' }).click();
    await expect.poll(async () => (await sidebar.boundingBox())?.width).toBe(68);
    await page.getByRole('button', { name: 'Expand sidebar' }).click();
    await expect.poll(async () => (await sidebar.boundingBox())?.width).toBe(240);
  });

  test('at 800 wide the sidebar is a drawer that opens, closes by Escape, backdrop and choice', async ({ page }) => {
    await page.setViewportSize({ width: 800, height: 700 });
    await openConsoleAt(page, '/');
    const sidebar = page.locator('#vt-sidebar');
    const open = page.getByRole('button', { name: 'Open navigation menu' });
    await expect(sidebar).not.toBeInViewport();
    await open.click();
    await expect(sidebar).toBeInViewport();
    // Measured to the pixel: the slide-in's transform leaves sub-pixel widths.
    await expect.poll(async () => Math.round((await sidebar.boundingBox())?.width ?? 0)).toBe(250);
    await page.keyboard.press('Escape');
    await expect(sidebar).not.toBeInViewport();

    await open.click();
    await page.mouse.click(700, 400);
    await expect(sidebar).not.toBeInViewport();

    await open.click();
    await consoleFrame(page).nav.getByRole('button', { name: 'Analytics' }).click();
    await expect(sidebar).not.toBeInViewport();
    await expect(consoleFrame(page).title).toHaveText('Analytics');

    await open.click();
    await page.setViewportSize({ width: 1200, height: 700 });
    await expect(open).toHaveCount(0);
    await page.setViewportSize({ width: 800, height: 700 });
    await expect(sidebar).not.toBeInViewport();
  });
});
