// The employee portal's screens before the workspace, as the end-to-end tests reach them.
import type { Page } from '@playwright/test';

export const portalScreen = (page: Page) => ({
  heading: page.getByRole('heading', { level: 1 }),
  fullName: page.getByLabel('Full name'),
  email: page.getByLabel('Email', { exact: true }),
  password: page.getByLabel('Password', { exact: true }),
  workstationCode: page.getByLabel('Workstation code'),
  jobTitle: page.getByLabel('Job title (optional)'),
  temporary: page.getByLabel('Temporary password'),
  newPassword: page.getByLabel('New password', { exact: true }),
  confirmation: page.getByLabel('Confirm new password'),
  // Located by role attribute so that an empty line can be checked too.
  information: page.locator('[role="status"]'),
  error: page.locator('[role="alert"]'),
});

/** Signs in on the portal's own screen. */
export async function signInToPortal(page: Page, email: string, password: string): Promise<void> {
  const screen = portalScreen(page);
  await screen.email.fill(email);
  await screen.password.fill(password);
  await page.getByRole('button', { name: 'Sign In' }).click();
}

/** The sign-in screen has gone: the portal shows a signed-in screen (the workspace or the password choice). */
export async function leftSignIn(page: Page): Promise<void> {
  await page.getByRole('heading', { name: 'Employee Portal' }).waitFor({ state: 'detached' });
}

/** The employee token the window's session store holds. */
export function employeeToken(page: Page): Promise<string | null> {
  return page.evaluate(() => window.sessionStorage.getItem('varnelpro.employee.token'));
}
