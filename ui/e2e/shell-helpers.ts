// Accounts and steps the frame's end-to-end tests share.
import type { Page } from '@playwright/test';
import { consoleFrame, expect, signedInAs } from './fixtures';
import { demoSettings, type DemoAdministrator } from './stand-in';

/** An active administrator of the role who signs in with the password alone. */
export function administratorWithRole(role: string): DemoAdministrator {
  const found = demoSettings().administrators.find(
    (a) => a.role === role && !a.totpSecret && (a.status === undefined || a.status === 'Active'),
  );
  if (!found) throw new Error(`the stand-in's settings have no ${role} without a code`);
  return found;
}

/** Opens the address already signed in as an administrator of the role and waits for the frame. */
export async function openConsoleAt(page: Page, path: string, role = 'SuperAdministrator'): Promise<void> {
  await signedInAs(page, administratorWithRole(role));
  await page.goto(path);
  await expect(consoleFrame(page).topBar).toBeVisible();
}

/**
 * Opens a machine's live session window straight at its address, signed in as an administrator of
 * the role; `employee` is the name the address carries for the window's title bar.
 */
export async function openLiveWindowAt(
  page: Page,
  machine: { id: string; name: string },
  { role = 'SuperAdministrator', employee = '' }: { role?: string; employee?: string } = {},
): Promise<void> {
  await signedInAs(page, administratorWithRole(role));
  const query = new URLSearchParams({ view: 'stream', vmId: machine.id, vmName: machine.name, employee });
  await page.goto(`/?${query.toString()}`);
}

export function historyLength(page: Page): Promise<number> {
  return page.evaluate(() => window.history.length);
}

export function pathname(page: Page): Promise<string> {
  return page.evaluate(() => window.location.pathname);
}
