import { consoleFrame, expect, signIn, signInScreen } from './fixtures';
import { scanInEachPalette, type PageState } from './page-states';
import { standIn, superAdministrator, twoFactorAdministrator } from './stand-in';

// Every state of the sign-in screen, in both palettes, at 1440 x 900. These states type into the
// screen: it is what they show.

const states: PageState[] = [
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
      await expect(page.locator('.vt-profile__name').getByText(admin.displayName, { exact: true })).toBeVisible();
    },
  },
];

scanInEachPalette('the sign-in screen', states);
