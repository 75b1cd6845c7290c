// The live session window against the stand-in's real agent: WebRTC media, control, talk and
// the viewing session's life at the service.
import type { Page } from '@playwright/test';
import { LIVE_VIEW_ARGS } from './chromium-args.mjs';
import { expect, fleetListed, test } from './fixtures';
import { knownFleet, type FleetMachine } from './hub-control';
import { viewing, type ViewingSessionRecord } from './live-control';
import { readPictureStamp, stampAgeMs } from './picture-stamp.mjs';
import { openConsoleAt, openLiveWindowAt } from './shell-helpers';

test.use({ launchOptions: { executablePath: '/usr/bin/chromium', args: [...LIVE_VIEW_ARGS] } });

interface Display {
  id: string;
  friendlyName: string;
  width: number;
  height: number;
}
type Machine = FleetMachine & { displays?: Display[] | null };

async function connectedMachines(): Promise<Machine[]> {
  return ((await knownFleet()) as Machine[]).filter((machine) => machine.status === 'Online');
}

/** Clicks `open` in the console and answers the live window it opened. */
async function liveWindowFrom(page: Page, open: () => Promise<void>): Promise<Page> {
  const [live] = await Promise.all([page.context().waitForEvent('page'), open()]);
  await live.waitForLoadState('domcontentloaded');
  return live;
}

const picture = (live: Page) => live.locator('video');

/** Waits until the picture shows frames the agent drew just now, and answers their size. */
async function framesArrive(live: Page): Promise<{ width: number; height: number }> {
  await expect
    .poll(
      async () => {
        const stamp = await picture(live).evaluate(readPictureStamp);
        return stamp !== null && stampAgeMs(stamp, Date.now()) < 5000;
      },
      { timeout: 15_000 },
    )
    .toBe(true);
  return picture(live).evaluate((video: HTMLVideoElement) => ({
    width: video.videoWidth,
    height: video.videoHeight,
  }));
}

async function liveSession(machine: Machine): Promise<ViewingSessionRecord> {
  let found: ViewingSessionRecord | undefined;
  await expect
    .poll(async () => {
      found = (await viewing.sessions()).find((s) => s.virtualMachineId === machine.id && s.state === 'joined');
      return found !== undefined;
    })
    .toBe(true);
  return found as ViewingSessionRecord;
}

test.describe('opening a live window from the console', () => {
  test('the Virtual Machines table\'s "View"', async ({ page }) => {
    const [machine] = (await connectedMachines()) as [Machine];
    await openConsoleAt(page, '/vms');
    await fleetListed(page);
    const live = await liveWindowFrom(page, () => page.getByRole('button', { name: `View ${machine.name}` }).click());
    await expect(live).toHaveTitle(`Live — ${machine.name} · VarnelTeam`);
    await framesArrive(live);
    expect((await liveSession(machine)).virtualMachineId).toBe(machine.id);
  });

  test('the drawer\'s "Open Live Stream" closes the drawer', async ({ page }) => {
    const [, machine] = (await connectedMachines()) as [Machine, Machine];
    await openConsoleAt(page, '/vms');
    await fleetListed(page);
    await page.getByRole('button', { name: `Details of ${machine.name}` }).click();
    const drawer = page.getByRole('dialog');
    const live = await liveWindowFrom(page, () => drawer.getByRole('button', { name: 'Open Live Stream' }).click());
    await expect(drawer).toBeHidden();
    await framesArrive(live);
    expect((await liveSession(machine)).virtualMachineId).toBe(machine.id);
  });

  test('the Dashboard\'s machine card "View"', async ({ page }) => {
    const [, , machine] = (await connectedMachines()) as [Machine, Machine, Machine];
    await openConsoleAt(page, '/');
    await fleetListed(page);
    const live = await liveWindowFrom(page, () => page.getByRole('button', { name: `View ${machine.name}` }).click());
    await framesArrive(live);
    expect((await liveSession(machine)).virtualMachineId).toBe(machine.id);
  });
});

test.describe('a live window', () => {
  test('quality and display choices change the picture it receives', async ({ page }) => {
    const machines = await connectedMachines();
    const machine = machines.find((m) => (m.displays?.length ?? 0) > 1);
    test.skip(machine === undefined, 'the seed has no connected machine with two displays');
    if (!machine) return;
    await openLiveWindowAt(page, machine);
    expect(await framesArrive(page)).toEqual({ width: 1280, height: 720 });

    await page.getByRole('button', { name: /Balanced/ }).click();
    await page
      .getByRole('menuitemradio', { name: 'Low' })
      .or(page.getByRole('menuitem', { name: 'Low' }))
      .click();
    await expect(page.getByRole('button', { name: /^Low 640x360 @ 15fps/ })).toBeVisible();
    await expect.poll(() => picture(page).evaluate((v: HTMLVideoElement) => v.videoWidth)).toBe(640);

    const session = await liveSession(machine);
    const second = machine.displays?.[1] as Display;
    await page.getByRole('button', { name: 'All Displays' }).click();
    await page
      .getByRole('menuitemradio', { name: new RegExp(second.friendlyName) })
      .or(page.getByRole('menuitem', { name: new RegExp(second.friendlyName) }))
      .click();
    // A new session for the chosen display, at the chosen quality; the old one logged the change.
    await expect.poll(async () => (await viewing.sessions()).filter((s) => s.state === 'joined').length).toBe(1);
    await framesArrive(page);
    const sessions = await viewing.sessions();
    const old = sessions.find((s) => s.viewingSessionId === session.viewingSessionId);
    expect(old?.events.map((e) => e.eventType)).toContain('DisplayChanged');
    const scale = Math.min(640 / second.width, 360 / second.height, 1);
    await expect
      .poll(() => picture(page).evaluate((v: HTMLVideoElement) => v.videoWidth))
      .toBe(Math.round((second.width * scale) / 2) * 2);
  });

  test('control sends the pointer and typing to the machine, and Escape hands it back', async ({ page }) => {
    const [machine] = (await connectedMachines()) as [Machine];
    await openLiveWindowAt(page, machine);
    await framesArrive(page);
    const take = page.getByRole('button', { name: 'Take control — send keyboard and mouse to this machine' });
    await expect(take).toBeEnabled();
    await take.click();
    await expect(page.getByText('CONTROL ACTIVE')).toBeVisible();
    const box = (await picture(page).boundingBox()) as { x: number; y: number; width: number; height: number };
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
    await page.keyboard.type('hi');
    await page.keyboard.press('Escape');
    await expect(page.getByText('CONTROL ACTIVE')).toBeHidden();

    const session = await liveSession(machine);
    await expect.poll(async () => (await viewing.agent(session.viewingSessionId)).typedText).toBe('hi');
    const record = await viewing.agent(session.viewingSessionId);
    expect(record.pointer.x).toBeCloseTo(0.5, 1);
    expect(record.pointer.y).toBeCloseTo(0.5, 1);
    const types = record.inputEvents.map((e) => e.type);
    expect(types).toEqual(expect.arrayContaining(['move', 'down', 'up', 'keydown', 'keyup']));
    expect(record.inputEvents.some((e) => e.key === 'Escape')).toBe(false);
    // Every key pressed was released.
    expect(types.filter((t) => t === 'keydown').length).toBe(types.filter((t) => t === 'keyup').length);
  });

  test('talk reaches the machine as sound', async ({ page }) => {
    const [machine] = (await connectedMachines()) as [Machine];
    await openLiveWindowAt(page, machine);
    await framesArrive(page);
    await page.getByRole('button', { name: /^Talk — opens your microphone/ }).click();
    await expect(page.getByRole('button', { name: 'Stop talking — releases your microphone' })).toBeVisible();
    const session = await liveSession(machine);
    await expect
      .poll(async () => (await viewing.agent(session.viewingSessionId)).talkDetected, { timeout: 10_000 })
      .toBe(true);
  });

  test('a dropped viewing connection joins its session again and the picture goes on', async ({ page }) => {
    const [machine] = (await connectedMachines()) as [Machine];
    await openLiveWindowAt(page, machine);
    await framesArrive(page);
    const session = await liveSession(machine);
    await viewing.drop(session.viewingSessionId);
    await expect
      .poll(async () => (await viewing.sessions()).find((s) => s.viewingSessionId === session.viewingSessionId)?.state)
      .toBe('joined');
    await framesArrive(page);
    await expect(page.getByText('Connection failed')).toBeHidden();
  });

  test('a session the service ends says so, and closing then sends no stop', async ({ page }) => {
    const [machine] = (await connectedMachines()) as [Machine];
    await openLiveWindowAt(page, machine);
    await framesArrive(page);
    const session = await liveSession(machine);
    await viewing.end(session.viewingSessionId);
    await expect(page.getByText('Session ended')).toBeVisible();
    await page.close({ runBeforeUnload: true });
    const after = (await viewing.sessions()).find((s) => s.viewingSessionId === session.viewingSessionId);
    expect(after?.stopCount).toBe(0);
  });

  test('closing the window stops its session exactly once, with "Closed"', async ({ page }) => {
    const [machine] = (await connectedMachines()) as [Machine];
    await openLiveWindowAt(page, machine);
    await framesArrive(page);
    const session = await liveSession(machine);
    await page.close({ runBeforeUnload: true });
    await expect
      .poll(
        async () => (await viewing.sessions()).find((s) => s.viewingSessionId === session.viewingSessionId)?.stopCount,
      )
      .toBe(1);
    const after = (await viewing.sessions()).find((s) => s.viewingSessionId === session.viewingSessionId);
    expect(after?.stopReason).toBe('Closed');
    expect(after?.state).toBe('ended');
  });

  test('"Exit Stream" stops the session with "Explicit"', async ({ page }) => {
    const [machine] = (await connectedMachines()) as [Machine];
    await openLiveWindowAt(page, machine);
    await framesArrive(page);
    const session = await liveSession(machine);
    await page.getByRole('button', { name: 'Exit Stream' }).click();
    await expect
      .poll(
        async () => (await viewing.sessions()).find((s) => s.viewingSessionId === session.viewingSessionId)?.stopReason,
      )
      .toBe('Explicit');
    expect((await viewing.sessions()).find((s) => s.viewingSessionId === session.viewingSessionId)?.stopCount).toBe(1);
  });

  test('a second window for the same machine closes the first', async ({ page }) => {
    const [machine] = (await connectedMachines()) as [Machine];
    await openConsoleAt(page, '/vms');
    await fleetListed(page);
    const view = page.getByRole('button', { name: `View ${machine.name}` });
    const first = await liveWindowFrom(page, () => view.click());
    await framesArrive(first);
    const closed = first.waitForEvent('close');
    const second = await liveWindowFrom(page, () => view.click());
    await closed;
    await framesArrive(second);
  });
});
