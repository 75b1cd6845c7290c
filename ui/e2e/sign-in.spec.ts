import { consoleFrame, signOutFromConsole, expect, preference, signIn, signInScreen, test } from './fixtures';
import {
  demoSettings,
  employee,
  recoveryCodeAdministrator,
  standIn,
  superAdministrator,
  twoFactorAdministrator,
} from './stand-in';
import { base32Decode, totpCode } from './totp';

const expiredNotice = 'Your session expired \u2014 please sign in again.';
const roleLabels: Record<string, string> = {
  SuperAdministrator: 'Super Administrator',
  Administrator: 'Administrator',
  ReadOnlyMonitor: 'Read-Only Monitor',
};

test.describe('starting the console', () => {
  test('a first start shows the sign-in screen without asking the service for a session', async ({ page, api }) => {
    await page.goto('/');
    const form = signInScreen(page);
    await expect(form.heading).toHaveText('Welcome back');
    await expect(form.email).toBeFocused();
    await page.waitForLoadState('networkidle');
    // The only call is the single sign-on list for the buttons; no restore, no refresh.
    expect(api.paths()).toEqual(['GET /api/auth/sso/connections']);
    expect(await standIn.calls('/api/administrators/me')).toBe(0);
    expect(await standIn.calls('/api/auth/refresh')).toBe(0);
    expect(await preference(page, 'varnelpro.hadSession')).toBeNull();
  });

  test('an administrator signs in and sees the console with name and role', async ({ page }) => {
    const admin = superAdministrator();
    await page.goto('/');
    await signIn(page, admin.email, admin.password);
    await expect(page.locator('.vt-profile__name').getByText(admin.displayName, { exact: true })).toBeVisible();
    await expect(
      page.locator('.vt-profile__role').getByText(roleLabels[admin.role] ?? admin.role, { exact: true }),
    ).toBeVisible();
    expect(await preference(page, 'varnelpro.hadSession')).toBe('1');
  });

  test('a reload restores the session through the refresh cookie', async ({ page }) => {
    const admin = superAdministrator();
    await page.goto('/');
    await signIn(page, admin.email, admin.password);
    await expect(consoleFrame(page).profile).toBeVisible();
    const refreshesBefore = await standIn.calls('/api/auth/refresh');

    await page.reload();
    await expect(page.locator('.vt-profile__name').getByText(admin.displayName, { exact: true })).toBeVisible();
    await expect(page.getByRole('heading', { name: 'Welcome back', exact: true })).toHaveCount(0);
    expect(await standIn.calls('/api/auth/refresh')).toBe(refreshesBefore + 1);
  });

  test('an expired refresh cookie shows the session-expired notice and clears the flag', async ({ page }) => {
    const admin = superAdministrator();
    await page.goto('/');
    await signIn(page, admin.email, admin.password);
    await expect(consoleFrame(page).profile).toBeVisible();
    await standIn.expireRefreshCookies();

    await page.reload();
    const form = signInScreen(page);
    await expect(form.notice).toHaveText(expiredNotice);
    await expect(form.heading).toHaveText('Welcome back');
    expect(await preference(page, 'varnelpro.hadSession')).toBeNull();

    // The next start is a plain first start: no notice, no restore.
    await page.reload();
    await expect(form.heading).toHaveText('Welcome back');
    await expect(form.notice).toHaveText('');
  });

  test('a refused refresh also ends the session with the notice', async ({ page }) => {
    const admin = superAdministrator();
    await page.goto('/');
    await signIn(page, admin.email, admin.password);
    await expect(consoleFrame(page).profile).toBeVisible();
    await standIn.refuseRefresh(true);
    await page.reload();
    await expect(signInScreen(page).notice).toHaveText(expiredNotice);
    expect(await preference(page, 'varnelpro.hadSession')).toBeNull();
  });

  test('Sign Out ends the session and returns to the sign-in screen without a notice', async ({ page, api }) => {
    const admin = superAdministrator();
    await page.goto('/');
    await signIn(page, admin.email, admin.password);
    await signOutFromConsole(page);
    const form = signInScreen(page);
    await expect(form.heading).toHaveText('Welcome back');
    await expect(form.notice).toHaveText('');
    expect(api.paths()).toContain('POST /api/auth/logout');
    expect(await preference(page, 'varnelpro.hadSession')).toBeNull();

    // The cookie was revoked: a reload stays signed out and asks nothing.
    await page.reload();
    await expect(form.heading).toHaveText('Welcome back');
    expect(await standIn.calls('/api/administrators/me')).toBe(1);
  });
});

test.describe('the code step', () => {
  test('keeps email and password and sends all three', async ({ page, api }) => {
    const admin = twoFactorAdministrator();
    await page.goto('/');
    const form = signInScreen(page);
    await signIn(page, admin.email, admin.password);

    await expect(form.heading).toHaveText('Verify it\u2019s you');
    await expect(form.code).toBeFocused();
    await expect(form.email).toHaveValue(admin.email);
    await expect(form.password).toHaveValue(admin.password);

    await form.code.fill(totpCode(base32Decode(admin.totpSecret), Date.now() / 1000));
    await form.verify.click();
    await expect(consoleFrame(page).profile).toBeVisible();

    const bodies = api.bodiesOf('POST', '/api/auth/login') as Array<Record<string, unknown>>;
    expect(bodies).toHaveLength(2);
    expect(bodies[0]).toEqual({ email: admin.email, password: admin.password, totpCode: null });
    expect(bodies[1]).toMatchObject({ email: admin.email, password: admin.password });
    expect(bodies[1]?.totpCode).toMatch(/^\d{6}$/);
  });

  test('a recovery code is accepted in the code field as typed', async ({ page }) => {
    const admin = recoveryCodeAdministrator();
    await page.goto('/');
    await signIn(page, admin.email, admin.password);
    const form = signInScreen(page);
    await expect(form.code).toBeVisible();
    await form.code.fill(admin.recoveryCodes[0]);
    await form.verify.click();
    await expect(consoleFrame(page).profile).toBeVisible();
  });

  test('a wrong code leaves the code step with an error and nothing remembered', async ({ page }) => {
    const admin = twoFactorAdministrator();
    await page.goto('/');
    const form = signInScreen(page);
    await form.remember.check();
    await signIn(page, admin.email, admin.password);
    await expect(form.code).toBeVisible();
    expect(await preference(page, 'vt-remembered-email')).toBeNull();

    await form.code.fill('000000');
    await form.verify.click();
    await expect(form.error).not.toHaveText('');
    await expect(form.heading).toHaveText('Verify it\u2019s you');
    await expect(form.verify).toBeEnabled();
    expect(await preference(page, 'vt-remembered-email')).toBeNull();
  });
});

test.describe('failed sign-in', () => {
  const tooMany = 'Too many attempts. Please wait a minute and try again.';
  const cases = [
    { name: '429 without a message shows the fixed text', status: 429, body: {}, text: tooMany, employeeTried: false },
    {
      name: '429 with a message shows the service message',
      status: 429,
      body: { message: 'Slow down, please.' },
      text: 'Slow down, please.',
      employeeTried: false,
    },
    { name: '401 falls through to the employee sign-in', status: 401, body: {}, text: null, employeeTried: true },
  ];
  for (const c of cases) {
    test(c.name, async ({ page, api }) => {
      const admin = superAdministrator();
      await standIn.failNext('/api/auth/login', 1, c.status, c.body);
      await page.goto('/');
      await signIn(page, admin.email, admin.password);
      const form = signInScreen(page);
      await expect(form.error).not.toHaveText('');
      if (c.text) await expect(form.error).toHaveText(c.text);
      await expect(form.signIn).toBeEnabled();
      const employeeCalls = api.paths().filter((p) => p === 'POST /api/employee/auth/login').length;
      expect(employeeCalls).toBe(c.employeeTried ? 1 : 0);
      expect(await standIn.calls('/api/employee/auth/login')).toBe(c.employeeTried ? 1 : 0);
    });
  }

  test('a disabled administrator is told so, without trying the employee sign-in', async ({ page, api }) => {
    const admin = demoSettings().administrators.find((a) => a.status === 'Disabled');
    if (!admin) throw new Error("the stand-in's settings have no disabled administrator");
    await page.goto('/');
    await signIn(page, admin.email, admin.password);
    const form = signInScreen(page);
    await expect(form.error).toHaveText('This administrator account is disabled.');
    await expect(form.heading).toHaveText('Welcome back');
    expect(api.paths()).not.toContain('POST /api/employee/auth/login');
  });

  test('wrong credentials show the employee sign-in message', async ({ page }) => {
    await page.goto('/');
    await signIn(page, 'nobody@varnel.example', 'not the password');
    const form = signInScreen(page);
    await expect(form.error).not.toHaveText('');
    await expect(form.heading).toHaveText('Welcome back');
    expect(await preference(page, 'varnelpro.hadSession')).toBeNull();
  });

  test('a refusal keeps the card in place and the focus in the form, on the password', async ({ page }) => {
    await page.goto('/');
    const form = signInScreen(page);
    const card = page.locator('.vt-signin-panel');
    const before = await card.boundingBox();
    await signIn(page, 'nobody@varnel.example', 'not the password');
    await expect(form.error).not.toHaveText('');
    expect(await card.boundingBox()).toEqual(before);
    await expect(form.password).toBeFocused();
    // Typing goes straight into the field again.
    await page.keyboard.type('second try');
    await expect(form.password).toHaveValue('second try');
  });
});

test.describe('employee credentials', () => {
  test('open the employee portal in the same window and keep the employee token', async ({ page }) => {
    const person = employee();
    await page.goto('/');
    await signInScreen(page).remember.check();
    await signIn(page, person.email, person.password);
    await page.waitForURL((url) => url.pathname === '/employee');
    expect(await page.evaluate(() => window.sessionStorage.getItem('varnelpro.employee.token'))).toBeTruthy();
    expect(await preference(page, 'vt-remembered-email')).toBe(person.email);
    expect(await preference(page, 'varnelpro.hadSession')).toBeNull();
  });
});

test.describe('remember me', () => {
  test('a ticked box remembers the email for the next start, which focuses the password', async ({ page }) => {
    const admin = superAdministrator();
    await page.goto('/');
    const form = signInScreen(page);
    await form.remember.check();
    await signIn(page, admin.email, admin.password);
    await expect(consoleFrame(page).profile).toBeVisible();
    expect(await preference(page, 'vt-remembered-email')).toBe(admin.email);

    await signOutFromConsole(page);
    await page.reload();
    await expect(form.email).toHaveValue(admin.email);
    await expect(form.remember).toBeChecked();
    await expect(form.password).toBeFocused();
  });

  test('a cleared box forgets a remembered email after the sign-in', async ({ page }) => {
    const admin = superAdministrator();
    await page.goto('/');
    await page.evaluate(() => window.localStorage.setItem('vt-remembered-email', 'old@varnel.example'));
    await page.reload();
    const form = signInScreen(page);
    await expect(form.remember).toBeChecked();
    await form.remember.uncheck();
    await form.email.fill(admin.email);
    await form.password.fill(admin.password);
    expect(await preference(page, 'vt-remembered-email')).toBe('old@varnel.example');
    await form.signIn.click();
    await expect(consoleFrame(page).profile).toBeVisible();
    expect(await preference(page, 'vt-remembered-email')).toBeNull();
  });
});

test.describe('forgot password', () => {
  test('sends the trimmed email to the employee reset request and shows the notice', async ({ page, api }) => {
    await page.goto('/');
    const form = signInScreen(page);
    await form.email.fill('ada@varnel.example');
    await page.getByRole('button', { name: 'Forgot password?' }).click();
    await expect(form.heading).toHaveText('Reset your password');
    await expect(form.email).toBeFocused();
    await expect(form.email).toHaveValue('ada@varnel.example');

    await page.getByRole('button', { name: 'Send reset link' }).click();
    await expect(form.notice).not.toHaveText('');
    expect(api.bodiesOf('POST', '/api/employee/auth/forgot-password')).toEqual([{ email: 'ada@varnel.example' }]);

    await page.getByRole('button', { name: 'Back to sign in' }).click();
    await expect(form.heading).toHaveText('Welcome back');
    await expect(form.notice).toHaveText('');
    await expect(form.email).toHaveValue('ada@varnel.example');
  });

  test.describe('what the reset notice says', () => {
    const cases = [
      {
        name: 'the service message',
        status: 200,
        body: { message: 'Check your inbox.' },
        role: 'status',
        text: 'Check your inbox.',
      },
      {
        name: 'the default text without a message',
        status: 200,
        body: {},
        role: 'status',
        text: 'If that address belongs to an employee account, a reset link is on its way.',
      },
      {
        name: 'the fallback error for a failure without a message',
        status: 500,
        body: {},
        role: 'alert',
        text: 'Could not start a password reset.',
      },
    ] as const;
    for (const c of cases) {
      test(c.name, async ({ page }) => {
        await standIn.failNext('/api/employee/auth/forgot-password', 1, c.status, c.body);
        await page.goto('/');
        await page.getByRole('button', { name: 'Forgot password?' }).click();
        await signInScreen(page).email.fill('ada@varnel.example');
        await page.getByRole('button', { name: 'Send reset link' }).click();
        await expect(page.getByRole(c.role)).toHaveText(c.text);
      });
    }
  });
});

// The spoken label isolates the connection's name (first-strong isolate ... pop isolate), so a
// right-to-left name cannot reorder the words around it.
const providerButton = (name: string) => `Continue with \u2068${name}\u2069`;

test.describe('single sign-on', () => {
  test('a provider button leads through the provider back into the console, with no sso left', async ({ page }) => {
    const connection = demoSettings().ssoConnections[0]!;
    const account = demoSettings().administrators.find((a) => a.email === connection.accountEmail)!;
    await page.goto('/');
    await page.getByRole('button', { name: providerButton(connection.displayName) }).click();
    await page.waitForURL((url) => url.pathname === '/sso/authorize');
    // The stand-in's provider page signs the connection's account in.
    await page.getByLabel('Password').fill(account.password);
    await page.getByRole('button', { name: 'Sign in' }).click();
    await expect(page.locator('.vt-profile__name').getByText(account.displayName, { exact: true })).toBeVisible();
    expect(new URL(page.url()).searchParams.has('sso')).toBe(false);
    expect(await preference(page, 'varnelpro.hadSession')).toBe('1');

    // The session is a real one: it survives a reload through the cookie.
    await page.reload();
    await expect(page.locator('.vt-profile__name').getByText(account.displayName, { exact: true })).toBeVisible();
  });

  test('cancelling at the provider comes back with the single sign-on error', async ({ page }) => {
    const connection = demoSettings().ssoConnections[0]!;
    await page.goto('/');
    await page.getByRole('button', { name: providerButton(connection.displayName) }).click();
    await page.waitForURL((url) => url.pathname === '/sso/authorize');
    await page.getByRole('button', { name: 'Cancel' }).click();
    await expect(signInScreen(page).error).toHaveText(
      'Single sign-on did not complete. Please try again or use your password.',
    );
    expect(new URL(page.url()).searchParams.has('sso')).toBe(false);
    expect(await preference(page, 'varnelpro.hadSession')).toBeNull();
  });

  test('sso=success without a session explains and clears the parameter', async ({ page }) => {
    await page.goto('/?sso=success');
    await expect(signInScreen(page).error).toHaveText(
      'Single sign-on completed but the session could not be established. Please try again.',
    );
    expect(new URL(page.url()).searchParams.has('sso')).toBe(false);
  });

  test('sso=error shows its text and clears the parameter', async ({ page }) => {
    await page.goto('/?sso=error');
    await expect(signInScreen(page).error).toHaveText(
      'Single sign-on did not complete. Please try again or use your password.',
    );
    expect(new URL(page.url()).searchParams.has('sso')).toBe(false);
  });

  test('provider buttons carry their marks and spoken labels', async ({ page }) => {
    await page.goto('/');
    await expect(page.getByText('or continue with')).toBeVisible();
    const buttons = page.getByRole('button', { name: /^Continue with / });
    const count = await buttons.count();
    expect(count).toBeGreaterThan(0);
    for (let i = 0; i < count; i += 1) {
      const button = buttons.nth(i);
      const name = (await button.textContent())?.trim() ?? '';
      await expect(button).toHaveAccessibleName(providerButton(name));
      const lower = name.toLowerCase();
      const expected = lower.includes('google')
        ? 'google'
        : /microsoft|azure|entra|office|outlook/.test(lower)
          ? 'microsoft'
          : 'shield';
      await expect(button.locator('svg')).toHaveAttribute('data-mark', expected);
    }
  });
});
