// Opening the employee workspace without typing: the employee signs in through the
// API and the window's session store already holds the token when the page starts.
import type { Page } from '@playwright/test';
import { expect } from './fixtures';
import { accessToken, fleet, type FleetMachine } from './hub-control';
import { portal } from './portal-control';
import { standInOrigin } from './stand-in';

export interface WorkspaceAccount {
  email: string;
  password: string;
  displayName: string;
}

let made = 0;

/** A fresh active employee bound to the machine, through test control. */
export async function employeeOn(machine: { vmCode: string }): Promise<WorkspaceAccount> {
  made += 1;
  const account = {
    email: `workspace.${process.pid}.${made}@varnelteam.test`,
    password: 'Workspace!Pass2026',
    displayName: `Wren Okafor${made}`,
  };
  await portal.addEmployee({ ...account, vmCode: machine.vmCode });
  return account;
}

// The seed gives the first few machines employee accounts of their own; one machine has one account.
const SEEDED_ACCOUNTS = 8;

/** An online machine of the seed that no employee account is bound to, with its code. */
export async function onlineMachine(index = 0): Promise<FleetMachine & { vmCode: string }> {
  const machines = (await fleet()) as (FleetMachine & { vmCode: string })[];
  const online = machines.slice(SEEDED_ACCOUNTS).filter((m) => m.status === 'Online');
  const machine = online[index];
  if (!machine) throw new Error('the stand-in has no online machine');
  return machine;
}

export async function openWorkspace(page: Page, account: WorkspaceAccount): Promise<void> {
  const answer = await fetch(`${standInOrigin}/api/employee/auth/login`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ email: account.email, password: account.password }),
  });
  if (!answer.ok) throw new Error(`employee sign-in of ${account.email}: ${answer.status} ${await answer.text()}`);
  const { accessToken: token } = (await answer.json()) as { accessToken: string };
  await page.addInitScript((t) => window.sessionStorage.setItem('varnelpro.employee.token', t), token);
  await page.goto('/employee');
  await expect(page.getByRole('heading', { level: 1, name: /^Hi, / })).toBeVisible();
}

export const workspaceFrame = (page: Page) => ({
  title: page.getByRole('heading', { level: 1 }),
  tab: (label: string) =>
    page.getByRole('navigation', { name: 'Workspace pages' }).getByRole('button', { name: label }),
  search: page.getByRole('combobox', { name: 'Search pages and actions' }),
  bell: page.locator('.ws-bell > button'),
  region: (name: string) => page.getByRole('region', { name }),
});

/** What the machine's next live view may do: an administrator asks for a stream ticket. */
export async function nextTicket(vmId: string) {
  const response = await fetch(`${standInOrigin}/api/vms/${encodeURIComponent(vmId)}/stream-ticket`, {
    method: 'POST',
    headers: {
      'Content-Type': 'application/json',
      'X-VarnelTeam-Client': 'admin-web (web)',
      Authorization: `Bearer ${await accessToken()}`,
    },
    body: JSON.stringify({ displayId: null, qualityMode: null, purpose: null }),
  });
  if (!response.ok) throw new Error(`stream ticket for ${vmId}: ${response.status} ${await response.text()}`);
  const ticket = await portal.latestTicket(vmId);
  if (ticket === null) throw new Error(`no ticket recorded for ${vmId}`);
  return ticket;
}
