// A live window whose ticket carries the chat and the voice call, and the stand-in's scripted
// employee at the other end, as the chat's end-to-end tests use them.
import type { Page } from '@playwright/test';
import { expect } from './fixtures';
import { knownFleet, type FleetMachine } from './hub-control';
import { viewing, type EmployeeCallAction, type EmployeeScript, type ViewingFlag } from './live-control';
import { openLiveWindowAt } from './shell-helpers';

type Flag = ViewingFlag;

/** The scripted employee at the other end, in the words of the chat's tests. */
export const employee = {
  script: (script: EmployeeScript) => viewing.employee(script),
  says: (sessionId: string, text: string) => viewing.employeeSays(sessionId, text),
  call: (sessionId: string, action: EmployeeCallAction) => viewing.employeeCall(sessionId, action),
  record: (sessionId: string) => viewing.employeeRecord(sessionId),
  permit: (vmId: string, flags: Partial<Record<Flag, boolean>>) => viewing.permissions(vmId, flags),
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
  await openLiveWindowAt(page, machine, { employee: machine.employeeName });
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
