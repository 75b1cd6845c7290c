// A live window whose ticket carries the chat and the voice call, and the stand-in's scripted
// employee at the other end, as the chat's end-to-end tests use them.
import type { Page } from '@playwright/test';
import { expect, signedInAs } from './fixtures';
import { knownFleet, type FleetMachine } from './hub-control';
import { viewing } from './live-control';
import { administratorWithRole } from './shell-helpers';
import { standInOrigin } from './stand-in';

async function control(method: string, route: string, body?: unknown): Promise<unknown> {
  const response = await fetch(`${standInOrigin}/__test/viewing/${route}`, {
    method,
    headers: body === undefined ? {} : { 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  if (!response.ok) throw new Error(`test control ${method} ${route}: ${response.status} ${await response.text()}`);
  const text = await response.text();
  return text === '' ? null : (JSON.parse(text) as unknown);
}

export interface EmployeeScript {
  chat?: 'echo' | 'silent' | 'refuse';
  refusal?: string;
  replies?: string[];
  replyDelayMs?: number;
  call?: 'ring' | 'accept' | 'decline';
  callDelayMs?: number;
}

export interface EmployeeRecord {
  chat: Array<{ from: string; text: string; atMs: number }>;
  call: string;
  muted: boolean;
  /** Every call placed in the session, with how it ended (none while it lasts). */
  calls: Array<{ startedMs: number; ended?: string | null }>;
}

type Flag = 'twoWayChat' | 'microphonePermitted' | 'audioPermitted' | 'remoteControlPermitted';

const session = (sessionId: string) => `sessions/${encodeURIComponent(sessionId)}/employee`;

export const employee = {
  script: (script: EmployeeScript) => control('POST', 'employee', script),
  says: (sessionId: string, text: string) => control('POST', `${session(sessionId)}/chat`, { text }),
  call: (sessionId: string, action: 'accept' | 'decline' | 'end' | 'mute' | 'unmute') =>
    control('POST', `${session(sessionId)}/call`, { action }),
  record: async (sessionId: string) => (await control('GET', session(sessionId))) as EmployeeRecord,
  permit: (vmId: string, flags: Partial<Record<Flag, boolean>>) =>
    control('POST', `vms/${encodeURIComponent(vmId)}/permissions`, flags),
};

export async function onlineMachine(): Promise<FleetMachine> {
  const machine = (await knownFleet()).find((m) => m.status === 'Online');
  if (!machine) throw new Error('the stand-in has no connected machine');
  return machine;
}

/**
 * Opens the live window of a machine whose tickets carry these flags; answers once frames play.
 * `windowReads` changes the flags of the ticket as the window receives it, for a window that
 * believes in more than the service granted.
 */
export async function watchingWith(
  page: Page,
  flags: Partial<Record<Flag, boolean>> = { twoWayChat: true, microphonePermitted: true },
  windowReads: Partial<Record<Flag, boolean>> = {},
): Promise<{ machine: FleetMachine; sessionId: string }> {
  const machine = await onlineMachine();
  await employee.permit(machine.id, flags);
  if (Object.keys(windowReads).length > 0) {
    await page.route('**/stream-ticket', async (route) => {
      const response = await route.fetch();
      const ticket = (await response.json()) as Record<string, unknown>;
      await route.fulfill({ response, json: { ...ticket, ...windowReads } });
    });
  }
  await signedInAs(page, administratorWithRole('SuperAdministrator'));
  const query = new URLSearchParams({
    view: 'stream',
    vmId: machine.id,
    vmName: machine.name,
    employee: machine.employeeName,
  });
  await page.goto(`/?${query.toString()}`);
  await expect(page.getByText('Secure Connection')).toBeVisible();
  await expect.poll(() => page.locator('video').evaluate((v: HTMLVideoElement) => v.videoWidth)).toBeGreaterThan(0);
  let sessionId = '';
  await expect
    .poll(async () => {
      const joined = (await viewing.sessions()).find((s) => s.virtualMachineId === machine.id && s.state === 'joined');
      sessionId = joined?.viewingSessionId ?? '';
      return sessionId;
    })
    .not.toBe('');
  return { machine, sessionId };
}

export const chatOf = (page: Page) => ({
  launcher: page.getByRole('button', { name: /^Open chat/ }),
  close: page.getByRole('button', { name: 'Close chat' }),
  input: page.getByRole('textbox', { name: 'Message to employee' }),
  send: page.getByRole('button', { name: 'Send message' }),
  bubbles: page.locator('.vt-chat__message'),
  mine: page.locator('.vt-chat__message--operator'),
  theirs: page.locator('.vt-chat__message--employee'),
  error: page.locator('.vt-chat__error'),
});

export const callOf = (page: Page) => ({
  start: page.getByRole('button', { name: 'Start voice call' }),
  cancel: page.getByRole('button', { name: 'Cancel call' }),
  hangUp: page.getByRole('button', { name: 'Hang up' }),
  control: page.locator('.vt-call'),
  status: page.locator('.vt-call__status'),
  muted: page.locator('.vt-call__muted'),
});
