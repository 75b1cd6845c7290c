// Every screen of the employee portal before the workspace, with its lines showing, in both
// palettes and at the narrow window too.
import { expect } from './fixtures';
import { scanInEachPalette } from './page-states';
import { portal } from './portal-control';
import { leftSignIn, portalScreen, signInToPortal } from './portal-screens';

const NARROW = [{ width: 1024, height: 700 }];

scanInEachPalette('the employee portal', [
  {
    name: 'portal-sign-in-error',
    alsoAt: NARROW,
    async reach(page) {
      await page.goto('/employee');
      await signInToPortal(page, 'nobody@varnel.example', 'not the password');
      await expect(portalScreen(page).error).not.toHaveText('');
    },
  },
  {
    name: 'portal-register-error',
    alsoAt: NARROW,
    async reach(page) {
      await page.goto('/employee');
      await page.getByRole('button', { name: 'Register' }).click();
      const screen = portalScreen(page);
      await screen.fullName.fill('Nia Holt');
      await screen.email.fill('nia@varnel.example');
      await screen.password.fill('a long enough secret');
      await screen.workstationCode.fill('NO-SUCH-CODE');
      await page.getByRole('button', { name: 'Create Account' }).click();
      await expect(screen.error).not.toHaveText('');
    },
  },
  {
    name: 'portal-forgot-sent',
    alsoAt: NARROW,
    async reach(page) {
      await page.goto('/employee');
      await page.getByRole('button', { name: 'Forgot your password?' }).click();
      await portalScreen(page).email.fill('nia@varnel.example');
      await page.getByRole('button', { name: 'Send reset link' }).click();
      await expect(portalScreen(page).information).not.toHaveText('');
    },
  },
  {
    name: 'portal-choose-password-error',
    alsoAt: NARROW,
    async reach(page) {
      const email = 'temporary@varnel.example';
      await portal.addEmployee({ email, displayName: 'Ola Berg', password: 'temporary pass', temporary: true });
      await page.goto('/employee');
      await signInToPortal(page, email, 'temporary pass');
      await leftSignIn(page);
      await page.getByRole('button', { name: 'Set password & continue' }).click();
      await expect(portalScreen(page).error).toHaveText('Enter the temporary password you were given.');
    },
  },
  {
    name: 'portal-reset-error',
    alsoAt: NARROW,
    async reach(page) {
      await page.goto('/employee?reset=not-a-token');
      const screen = portalScreen(page);
      await screen.newPassword.fill('one password here');
      await screen.confirmation.fill('another one');
      await page.getByRole('button', { name: 'Set new password' }).click();
      await expect(screen.error).toHaveText('The two passwords do not match.');
    },
  },
  {
    name: 'portal-reset-done',
    alsoAt: NARROW,
    async reach(page) {
      const email = 'forgetful@varnel.example';
      await portal.addEmployee({ email, displayName: 'Ola Berg', password: 'the old password' });
      await page.goto('/employee');
      await page.getByRole('button', { name: 'Forgot your password?' }).click();
      await portalScreen(page).email.fill(email);
      await page.getByRole('button', { name: 'Send reset link' }).click();
      await expect(portalScreen(page).information).not.toHaveText('');
      await page.goto((await portal.lastMail(email)).link);
      const screen = portalScreen(page);
      await screen.newPassword.fill('my brand new secret');
      await screen.confirmation.fill('my brand new secret');
      await page.getByRole('button', { name: 'Set new password' }).click();
      await expect(page.getByRole('button', { name: 'Go to sign in' })).toBeVisible();
    },
  },
]);
