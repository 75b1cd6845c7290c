import { test as base, expect, type Page, type Request } from '@playwright/test';
import axe, { type AxeResults, type RunOptions } from 'axe-core';
import { fileURLToPath } from 'node:url';
import { standIn, standInOrigin } from './stand-in';

/** Every call the page makes to the service's API, in order. */
export class ApiLog {
  readonly requests: Request[] = [];

  constructor(page: Page) {
    page.on('request', (request) => {
      const url = new URL(request.url());
      if (url.origin === standInOrigin && url.pathname.startsWith('/api/')) this.requests.push(request);
    });
  }

  paths(): string[] {
    return this.requests.map((request) => `${request.method()} ${new URL(request.url()).pathname}`);
  }

  bodiesOf(method: string, pathname: string): unknown[] {
    return this.requests
      .filter((request) => request.method() === method && new URL(request.url()).pathname === pathname)
      .map((request) => request.postDataJSON() as unknown);
  }
}

interface Fixtures {
  resetStandIn: void;
  api: ApiLog;
}

export const test = base.extend<Fixtures>({
  // Every test starts from the stand-in's seed, with an empty request log.
  resetStandIn: [
    async ({}, use) => {
      await standIn.reset();
      await use();
    },
    { auto: true },
  ],
  api: async ({ page }, use) => {
    await use(new ApiLog(page));
  },
});

export { expect };

export const signInScreen = (page: Page) => ({
  heading: page.getByRole('heading', { level: 1 }),
  email: page.getByLabel('Email address'),
  password: page.getByLabel('Password', { exact: true }),
  code: page.getByLabel('Authenticator code'),
  remember: page.getByRole('checkbox', { name: 'Remember me' }),
  signIn: page.getByRole('button', { name: 'Sign In' }),
  verify: page.getByRole('button', { name: 'Verify' }),
  // Located by role attribute so that an empty (hidden) line can be checked too.
  notice: page.locator('[role="status"]'),
  error: page.locator('[role="alert"]'),
});

export async function signIn(page: Page, email: string, password: string): Promise<void> {
  const form = signInScreen(page);
  await form.email.fill(email);
  await form.password.fill(password);
  await form.signIn.click();
}

export function preference(page: Page, key: string): Promise<string | null> {
  return page.evaluate((name) => window.localStorage.getItem(name), key);
}

/** The signed-in console's frame. */
export const consoleFrame = (page: Page) => ({
  // The profile menu's button at the sidebar's foot: its name is the account's name and role.
  profile: page.locator('.vt-profile__button'),
  topBar: page.locator('.vt-topbar'),
  title: page.getByRole('heading', { level: 1 }),
  nav: page.getByRole('navigation', { name: 'Console pages' }),
  bell: page.locator('.vt-bell > button'),
  panel: page.getByRole('dialog', { name: 'Notifications' }),
  healthPill: page.locator('[data-pill="health"]'),
  posturePill: page.locator('[data-pill="posture"]'),
  search: page.getByRole('searchbox', { name: 'Search VMs or employees…' }),
  theme: page.getByRole('button', { name: 'Toggle colour theme' }),
});

/** Waits until the first machine list has answered: the health pill then reads neither "checking" nor "none". */
export async function fleetListed(page: Page): Promise<void> {
  await expect(consoleFrame(page).healthPill).not.toHaveText(/^(No VMs enrolled|Checking the estate…)$/);
}

/** Sign Out from the profile menu. */
export async function signOutFromConsole(page: Page): Promise<void> {
  await consoleFrame(page).profile.click();
  await page.getByRole('button', { name: 'Sign Out' }).click();
}

/**
 * Opens the console signed in as the account without the sign-in screen: the stand-in issues the
 * refresh cookie a sign-in would leave in this browser, and the page restores it at start as it
 * does after a reload. Call before the first navigation; the account must be an active
 * administrator of the stand-in's settings.
 */
export async function signedInAs(page: Page, account: { email: string }): Promise<void> {
  const context = page.context();
  // Through the context's own request client, so the Set-Cookie lands in its jar as sent.
  const answer = await context.request.post(`${standInOrigin}/__test/refresh/issue`, {
    data: { email: account.email },
  });
  if (!answer.ok()) throw new Error(`no session for ${account.email}: ${answer.status()} ${await answer.text()}`);
  const { cookies } = await context.storageState();
  // The mark an earlier sign-in leaves; without it the console does not try the cookie.
  await context.setStorageState({
    cookies,
    origins: [{ origin: standInOrigin, localStorage: [{ name: 'varnelpro.hadSession', value: '1' }] }],
  });
}

/**
 * The serious and critical axe violations on the page, one line each. Scans the whole page, or
 * only what `scope` selects (an overlay over a page scanned on its own). The scan is a step of its
 * own, so the reporters (and e2e/measure-suite.mjs) show its time apart from the test's.
 */
export async function blockingViolations(page: Page, scope?: string | string[]): Promise<string[]> {
  const scopes = scope === undefined ? [] : Array.isArray(scope) ? scope : [scope];
  return test.step(`${SCAN_STEP} ${scopes.join(' + ') || 'page'}`, async () => {
    // Every rule over every node, run in the page itself (the console has no frames) and
    // answering with the violations alone, not half a megabyte of passes. axe is put into a
    // document once: both palettes and every window size scan the same document, and each
    // injection cost half a second.
    if (!(await page.evaluate(() => 'axe' in window))) await page.evaluate(axe.source);
    const options: RunOptions = { resultTypes: ['violations'] };
    const results = await page.evaluate(
      ([include, runOptions]) => {
        const { axe: inPage } = window as unknown as { axe: typeof axe };
        const context = include.length > 0 ? { include: [...include] } : document;
        return inPage.run(context, runOptions) as Promise<AxeResults>;
      },
      [scopes, options] as const,
    );
    return results.violations
      .filter((v) => v.impact === 'serious' || v.impact === 'critical')
      .map((v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
  });
}

/** The title every accessibility scan's step begins with. */
export const SCAN_STEP = 'axe scan:';

/** Where screenshots for people to look at go (ui/test-results/screenshots). */
export function screenshotPath(name: string): string {
  return fileURLToPath(new URL(`../test-results/screenshots/${name}`, import.meta.url));
}
