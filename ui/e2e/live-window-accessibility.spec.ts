import type { Page } from '@playwright/test';
import { LIVE_VIEW_ARGS } from './chromium-args.mjs';
import { expect, test } from './fixtures';
import { knownFleet } from './hub-control';
import { viewing } from './live-control';
import { scanInEachPalette, type PageState } from './page-states';
import { openLiveWindowAt } from './shell-helpers';

// The live session window's states in both palettes, against the stand-in's real agent.

test.use({ launchOptions: { executablePath: '/usr/bin/chromium', args: [...LIVE_VIEW_ARGS] } });

async function liveWindow(page: Page, role = 'SuperAdministrator'): Promise<void> {
  const machine = (await knownFleet()).find((m) => m.status === 'Online');
  if (!machine) throw new Error('the stand-in has no connected machine');
  await openLiveWindowAt(page, machine, { role, employee: machine.employeeName });
}

async function watching(page: Page): Promise<void> {
  await liveWindow(page);
  await expect(page.getByText('Secure Connection')).toBeVisible();
  await expect.poll(() => page.locator('video').evaluate((v: HTMLVideoElement) => v.videoWidth)).toBeGreaterThan(0);
  // The controls bar shows while the pointer moves over the window.
  await page.mouse.move(400, 400);
  await page.mouse.move(410, 410);
}

const states: PageState[] = [
  { name: 'live-window-watching', reach: watching },
  { name: 'live-window-watching-1024', viewport: { width: 1024, height: 700 }, reach: watching },
  {
    name: 'live-window-not-authorized',
    async reach(page) {
      await liveWindow(page, 'ReadOnlyMonitor');
      await expect(page.getByText('Not authorized', { exact: true })).toBeVisible();
    },
  },
  {
    name: 'live-window-session-ended',
    async reach(page) {
      await watching(page);
      const session = (await viewing.sessions()).find((s) => s.state === 'joined');
      if (!session) throw new Error('no live session');
      await viewing.end(session.viewingSessionId);
      await expect(page.getByText('Session ended')).toBeVisible();
    },
  },
  {
    name: 'live-window-without-webrtc',
    async reach(page) {
      await page.addInitScript(() => {
        delete (window as { RTCPeerConnection?: unknown }).RTCPeerConnection;
      });
      await liveWindow(page);
      await expect(page.getByRole('button', { name: 'Open in Browser' })).toBeVisible();
    },
  },
  {
    name: 'live-window-no-machine',
    async reach(page) {
      await page.goto('/?view=stream');
      await expect(page.getByText('No VM specified for this view.')).toBeVisible();
    },
  },
];

scanInEachPalette('the live session window', states);
