import AxeBuilder from '@axe-core/playwright';
import type { Page } from '@playwright/test';
import { fileURLToPath } from 'node:url';
import { consoleFrame, expect, signIn, signInScreen, test } from './fixtures';
import { standIn, superAdministrator, twoFactorAdministrator } from './stand-in';

// Every state of the sign-in screen, in both palettes: no serious or critical accessibility
// violation, and a screenshot at 1440x900 for people to look at (ui/test-results/screenshots).

const screenshotPath = (name: string) =>
  fileURLToPath(new URL(`../test-results/screenshots/${name}`, import.meta.url));

interface State {
  name: string;
  reach(page: Page): Promise<void>;
}

const states: State[] = [
  {
    name: 'sign-in',
    async reach(page) {
      await page.goto('/');
      await expect(page.getByText('or continue with')).toBeVisible();
    },
  },
  {
    name: 'sign-in-error',
    async reach(page) {
      await page.goto('/');
      await signIn(page, 'nobody@varnel.example', 'wrong password');
      await expect(signInScreen(page).error).not.toHaveText('');
    },
  },
  {
    name: 'session-expired',
    async reach(page) {
      const admin = superAdministrator();
      await page.goto('/');
      await signIn(page, admin.email, admin.password);
      await expect(consoleFrame(page).profile).toBeVisible();
      await standIn.expireRefreshCookies();
      await page.reload();
      await expect(signInScreen(page).notice).not.toHaveText('');
    },
  },
  {
    name: 'code-step',
    async reach(page) {
      const admin = twoFactorAdministrator();
      await page.goto('/');
      await signIn(page, admin.email, admin.password);
      await expect(signInScreen(page).code).toBeVisible();
    },
  },
  {
    name: 'forgot-password',
    async reach(page) {
      await page.goto('/');
      await page.getByRole('button', { name: 'Forgot password?' }).click();
      await signInScreen(page).email.fill('ada@varnel.example');
      await page.getByRole('button', { name: 'Send reset link' }).click();
      await expect(signInScreen(page).notice).not.toHaveText('');
    },
  },
  {
    name: 'sso-error',
    async reach(page) {
      await page.goto('/?sso=error');
      await expect(signInScreen(page).error).not.toHaveText('');
    },
  },
  {
    name: 'signed-in',
    async reach(page) {
      const admin = superAdministrator();
      await page.goto('/');
      await signIn(page, admin.email, admin.password);
      await expect(page.locator('.vt-profile').getByText(admin.displayName, { exact: true })).toBeVisible();
    },
  },
];

for (const scheme of ['light', 'dark'] as const) {
  test.describe(`${scheme} palette`, () => {
    test.use({ colorScheme: scheme, viewport: { width: 1440, height: 900 } });

    for (const state of states) {
      test(`${state.name}: no serious or critical violations`, async ({ page }) => {
        await state.reach(page);
        await expect(page.locator('html')).toHaveAttribute('data-theme', scheme);
        const results = await new AxeBuilder({ page }).analyze();
        const blocking = results.violations
          .filter((v) => v.impact === 'serious' || v.impact === 'critical')
          .map((v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
        expect(blocking).toEqual([]);
        await page.screenshot({ path: screenshotPath(`${state.name}-${scheme}.png`) });
      });
    }
  });
}
