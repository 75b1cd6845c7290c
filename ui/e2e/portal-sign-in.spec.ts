import { employee, standInOrigin } from './stand-in';
import { expect, signIn, test } from './fixtures';
import { addMachine } from './hub-control';
import { portal } from './portal-control';
import { employeeToken, leftSignIn, portalScreen, signInToPortal } from './portal-screens';

const GOOD_PASSWORD = 'a long enough secret';

let serial = 0;
/** An address no other test uses, so a test owns its account. */
function newAddress(): string {
  serial += 1;
  return `portal-${Date.now()}-${serial}@varnel.example`;
}

test.describe('registering with a workstation code', () => {
  test('creates a pending account that signs in once an administrator approves it', async ({ page, api }) => {
    const machine = await addMachine({
      name: 'WS-PORTAL-01',
      employeeName: 'Nia Holt',
      department: 'Design',
      tailscaleAddress: '100.64.9.1',
    });
    const email = newAddress();
    await page.goto('/employee');
    const screen = portalScreen(page);
    await expect(screen.heading).toHaveText('Employee Portal');
    await page.getByRole('button', { name: 'Register' }).click();
    await screen.fullName.fill('Nia Holt');
    await screen.email.fill(` ${email} `);
    await screen.password.fill(GOOD_PASSWORD);
    await screen.workstationCode.fill(machine.vmCode);
    await page.getByRole('button', { name: 'Create Account' }).click();

    // Back in login mode with the address kept, the password emptied and the service's word.
    await expect(screen.information).not.toHaveText('');
    await expect(page.getByRole('button', { name: 'Sign In' })).toBeVisible();
    await expect(screen.email).toHaveValue(email);
    await expect(screen.password).toHaveValue('');
    expect(api.bodiesOf('POST', '/api/employee/auth/register')).toEqual([
      { email, password: GOOD_PASSWORD, displayName: 'Nia Holt', vmCode: machine.vmCode },
    ]);
    expect(await employeeToken(page)).toBeNull();

    // Not approved yet: refused with the reason.
    await screen.password.fill(GOOD_PASSWORD);
    await page.getByRole('button', { name: 'Sign In' }).click();
    await expect(screen.error).toHaveText("Your account is waiting for an administrator's approval.");

    await portal.approve(email);
    await page.getByRole('button', { name: 'Sign In' }).click();
    await leftSignIn(page);
    expect(await employeeToken(page)).toBeTruthy();
  });

  test('a code no machine has is refused with the service message', async ({ page }) => {
    await page.goto('/?view=employee');
    const screen = portalScreen(page);
    await page.getByRole('button', { name: 'Register' }).click();
    await screen.fullName.fill('Nia Holt');
    await screen.email.fill(newAddress());
    await screen.password.fill(GOOD_PASSWORD);
    await screen.workstationCode.fill('NO-SUCH-CODE');
    await screen.jobTitle.fill('Designer');
    await page.getByRole('button', { name: 'Create Account' }).click();
    await expect(screen.error).toContainText('NO-SUCH-CODE');
    await expect(page.getByRole('button', { name: 'Create Account' })).toBeEnabled();
  });
});

/** A registration through the service's own call, for a fresh machine; it waits for approval. */
async function registerPending(email: string): Promise<void> {
  const machine = await addMachine({
    name: 'WS-PORTAL-02',
    employeeName: 'Ola Berg',
    department: 'Design',
    tailscaleAddress: '100.64.9.2',
  });
  const answer = await fetch(`${standInOrigin}/api/employee/auth/register`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ email, password: GOOD_PASSWORD, displayName: 'Ola Berg', vmCode: machine.vmCode }),
  });
  expect(answer.status).toBeLessThan(300);
}

test.describe('accounts that may not sign in', () => {
  const cases = [
    {
      name: 'a pending registration',
      text: "Your account is waiting for an administrator's approval.",
      make: registerPending,
    },
    {
      name: 'a rejected registration',
      text: 'Your registration was declined. Please contact your administrator.',
      async make(email: string) {
        await registerPending(email);
        await portal.reject(email);
      },
    },
    {
      name: 'a disabled account',
      text: 'This account is disabled. Please contact your administrator.',
      async make(email: string) {
        await portal.addEmployee({ email, displayName: 'Ola Berg', password: GOOD_PASSWORD });
        await portal.disable(email);
      },
    },
  ];
  for (const c of cases) {
    test(`${c.name} is refused with its message and stays on the sign-in screen`, async ({ page }) => {
      const email = newAddress();
      await c.make(email);
      await page.goto('/employee');
      await signInToPortal(page, email, GOOD_PASSWORD);
      await expect(portalScreen(page).error).toHaveText(c.text);
      await expect(portalScreen(page).heading).toHaveText('Employee Portal');
      expect(await employeeToken(page)).toBeNull();
    });
  }
});

test.describe('a forgotten password', () => {
  test('the e-mailed link sets a new password, once, and the new one signs in', async ({ page }) => {
    const email = newAddress();
    await portal.addEmployee({ email, displayName: 'Ola Berg', password: 'the old password' });
    await page.goto('/employee');
    await page.getByRole('button', { name: 'Forgot your password?' }).click();
    const screen = portalScreen(page);
    await screen.email.fill(email);
    await page.getByRole('button', { name: 'Send reset link' }).click();
    await expect(screen.information).not.toHaveText('');
    await expect(page.getByRole('button', { name: 'Sign In' })).toBeVisible();

    const mail = await portal.lastMail(email);
    await page.goto(mail.link);
    await expect(screen.heading).toHaveText('Set a new password');
    await expect(screen.newPassword).toBeFocused();
    await screen.newPassword.fill('my brand new secret');
    await screen.confirmation.fill('my brand new secret');
    await page.keyboard.press('Enter');
    await expect(screen.information).toHaveText(
      'Your password has been reset. You can now sign in with your new password.',
    );

    await page.getByRole('button', { name: 'Go to sign in' }).click();
    await page.waitForURL((url) => url.pathname === '/employee' && url.search === '');
    await signInToPortal(page, email, 'the old password');
    await expect(screen.error).not.toHaveText('');
    await signInToPortal(page, email, 'my brand new secret');
    await leftSignIn(page);

    // The link is spent.
    await page.evaluate(() => window.sessionStorage.clear());
    await page.goto(mail.link);
    await screen.newPassword.fill('another new secret');
    await screen.confirmation.fill('another new secret');
    await page.getByRole('button', { name: 'Set new password' }).click();
    await expect(screen.error).not.toHaveText('');
    await expect(page.getByRole('button', { name: 'Set new password' })).toBeEnabled();
  });

  test('a reset address makes no call at all while a session is held', async ({ page, api }) => {
    const person = employee();
    await page.goto('/employee');
    await signInToPortal(page, person.email, person.password);
    await leftSignIn(page);
    const before = api.requests.length;

    await page.goto('/employee?reset=some-token');
    await expect(portalScreen(page).heading).toHaveText('Set a new password');
    await page.waitForLoadState('networkidle');
    expect(api.paths().slice(before)).toEqual([]);
    expect(await employeeToken(page)).toBeTruthy();

    // Back to sign in drops the query; the held session then opens as usual.
    await page.getByRole('link', { name: 'Back to sign in' }).click();
    await page.waitForURL((url) => url.pathname === '/employee' && url.search === '');
    await expect.poll(() => api.paths().slice(before)).toContain('GET /api/employee/me');
  });
});

test.describe('a temporary password', () => {
  test('must be replaced before anything else, and the choice holds after a reload', async ({ page }) => {
    const email = newAddress();
    await portal.addEmployee({ email, displayName: 'Ola Berg', password: 'temporary pass', temporary: true });
    await page.goto('/employee');
    await signInToPortal(page, email, 'temporary pass');
    const screen = portalScreen(page);
    await expect(screen.heading).toHaveText('Choose your password');
    await expect(screen.temporary).toBeFocused();

    // A reload with the token held comes back to the same screen.
    await page.reload();
    await expect(screen.heading).toHaveText('Choose your password');

    await screen.temporary.fill('temporary pass');
    await screen.newPassword.fill('elevenchars');
    await screen.confirmation.fill('elevenchars');
    await page.getByRole('button', { name: 'Set password & continue' }).click();
    await expect(screen.error).toHaveText('Your new password must be at least 12 characters.');

    await screen.newPassword.fill('twelve chars');
    await screen.confirmation.fill('twelve chars');
    await page.getByRole('button', { name: 'Set password & continue' }).click();
    await expect(page.getByRole('heading', { name: 'Choose your password' })).toHaveCount(0);
    // The next start loads the changed profile and goes past the password choice.
    await Promise.all([page.waitForResponse((r) => r.url().endsWith('/api/employee/me')), page.reload()]);
    await expect(page.locator('.vt-portal-loading')).toHaveCount(0);
    await expect(page.getByRole('heading', { name: 'Choose your password' })).toHaveCount(0);
    await expect(page.getByRole('heading', { name: 'Employee Portal' })).toHaveCount(0);
  });

  test('"Sign out" ends the session and returns to the sign-in screen', async ({ page, api }) => {
    const email = newAddress();
    await portal.addEmployee({ email, displayName: 'Ola Berg', password: 'temporary pass', temporary: true });
    await page.goto('/employee');
    await signInToPortal(page, email, 'temporary pass');
    await page.getByRole('button', { name: 'Sign out' }).click();
    await expect(portalScreen(page).heading).toHaveText('Employee Portal');
    expect(await employeeToken(page)).toBeNull();
    await expect.poll(() => api.paths()).toContain('POST /api/employee/logout');
  });
});

test.describe("the console's sign-in", () => {
  test('hands an employee over to the portal, which loads the profile with the stored token', async ({ page, api }) => {
    const person = employee();
    await page.goto('/');
    await signIn(page, person.email, person.password);
    await page.waitForURL((url) => url.pathname === '/employee');
    await expect.poll(() => api.paths()).toContain('GET /api/employee/me');
    await expect(page.getByRole('heading', { name: 'Employee Portal' })).toHaveCount(0);
    expect(await employeeToken(page)).toBeTruthy();
  });
});
