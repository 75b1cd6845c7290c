import '@testing-library/jest-dom/vitest';
import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { memoryStore, refusingStore } from '../../core/testing/memory-store';
import { settle } from '../../core/testing/settle';
import { machineFixture } from '../../console/workstations/machine-fixture';
import type { Workstation } from '../../console/workstations/workstation';
import { fakeHandle, fakeStream, fakeTileServices, tileTicket } from './fake-tile-services';
import { LiveMonitoringView } from './live-monitoring-view';
import type { MonitoringServices } from './monitoring-services';
import { OPEN_TABS_KEY } from './open-tabs';
import type { Presence } from './tile-presence';

afterEach(() => {
  vi.useRealTimers();
});

function machine(n: number, status = 'Online', over: Record<string, unknown> = {}): Workstation {
  return machineFixture(`vm-${n}`, { name: `PC-${n}`, employeeName: `Person ${n}`, status, ...over });
}

const fleetOf = (count: number, status = 'Online') => Array.from({ length: count }, (_, i) => machine(i + 1, status));

const IDLE: Presence = { notificationState: 'Idle', activeViewerCount: 0 };

function show(machines: Workstation[], options: { stored?: Record<string, string>; throwingStore?: boolean } = {}) {
  const fake = fakeTileServices();
  const store = memoryStore(options.stored);
  const presenceOf = new Map<string, Presence | Error>();
  const presenceCalls: string[] = [];
  const presenceSignals: AbortSignal[] = [];
  const loadPresence = vi.fn(async (vmId: string, signal: AbortSignal) => {
    presenceCalls.push(vmId);
    presenceSignals.push(signal);
    const answer = presenceOf.get(vmId) ?? IDLE;
    if (answer instanceof Error) throw answer;
    return answer;
  });
  const services: MonitoringServices = {
    ...fake.services,
    loadPresence,
    preferences: options.throwingStore ? refusingStore() : store.guarded,
  };
  const openLiveView = vi.fn();
  const view = render(<LiveMonitoringView machines={machines} services={services} openLiveView={openLiveView} />);
  const redraw = (next: Workstation[]) =>
    view.rerender(<LiveMonitoringView machines={next} services={services} openLiveView={openLiveView} />);
  return { ...fake, store, presenceOf, presenceCalls, presenceSignals, openLiveView, redraw, view };
}

const tile = (id: string) => document.querySelector(`[data-machine="${id}"]`) as HTMLElement;
const tileIds = () => [...document.querySelectorAll('[data-machine]')].map((el) => el.getAttribute('data-machine'));
const pressed = (group: string) =>
  within(screen.getByRole('group', { name: group }))
    .getAllByRole('button')
    .filter((b) => b.getAttribute('aria-pressed') === 'true')
    .map((b) => b.textContent);

async function startViewing(id: string) {
  fireEvent.click(within(tile(id)).getByRole('button', { name: /^Start viewing/ }));
  await settle();
}

/** Starts viewing the machine and lets its ticket, negotiation and first track arrive. */
async function watch(shown: ReturnType<typeof show>, id: string, sessionId: string) {
  await startViewing(id);
  shown.tickets.at(-1)!.resolve(tileTicket(sessionId));
  await settle();
  const live = fakeHandle();
  const negotiation = shown.negotiations.at(-1)!;
  negotiation.resolve(live.handle);
  await settle();
  const stream = fakeStream(sessionId);
  act(() => negotiation.handlers.onStream(stream));
  await settle();
  return { ...live, negotiation, stream };
}

describe('the page', () => {
  it('shows its heading and line, and says when there are no machines', () => {
    show([]);
    expect(screen.getByRole('heading', { name: 'Live Monitoring' })).toBeInTheDocument();
    expect(
      screen.getByText("Authorized, audited sessions · audio & remote control only with the employee's consent"),
    ).toBeInTheDocument();
    expect(screen.getByText('No VMs registered yet')).toBeInTheDocument();
    expect(pressed('View')).toEqual(['Grid']);
  });

  it('asks for no ticket until "Start viewing" is pressed, and then one for that tile only', async () => {
    const shown = show(fleetOf(5));
    await settle();
    expect(shown.sent).toEqual([]);
    expect(tile('vm-3')).toHaveTextContent('Notifies Person 3');
    await startViewing('vm-3');
    expect(shown.sent).toEqual(['ticket vm-3 null null tile']);
    expect(shown.openLiveView).not.toHaveBeenCalled();
    expect(within(tile('vm-3')).getByText('Connecting…')).toBeInTheDocument();
  });
});

describe('the grid', () => {
  it('puts connected machines first and pages through them', () => {
    const machines = [machine(1, 'Offline'), ...Array.from({ length: 10 }, (_, i) => machine(i + 2))];
    show(machines);
    expect(tileIds()).toEqual(['vm-2', 'vm-3', 'vm-4', 'vm-5', 'vm-6']);
    const pager = screen.getByRole('group', { name: 'Pages' });
    const previous = within(pager).getByRole('button', { name: 'Previous page' });
    const next = within(pager).getByRole('button', { name: 'Next page' });
    const readings: [string | null, boolean, boolean][] = [];
    for (let i = 0; i < 3; i++) {
      readings.push([
        pager.textContent,
        (previous as HTMLButtonElement).disabled,
        (next as HTMLButtonElement).disabled,
      ]);
      fireEvent.click(next);
    }
    expect(readings).toEqual([
      ['‹1–5 of 11›', true, false],
      ['‹6–10 of 11›', false, false],
      ['‹11–11 of 11›', false, true],
    ]);
    expect(tileIds()).toEqual(['vm-1']);
    fireEvent.click(previous);
    expect(tileIds()).toEqual(['vm-7', 'vm-8', 'vm-9', 'vm-10', 'vm-11']);
  });

  it('goes back to the first page when the number of tiles per page changes', () => {
    show(fleetOf(11));
    const next = screen.getByRole('button', { name: 'Next page' });
    fireEvent.click(next);
    fireEvent.click(next);
    fireEvent.click(screen.getByRole('button', { name: '4' }));
    expect(screen.getByRole('group', { name: 'Pages' })).toHaveTextContent('1–4 of 11');
    expect(pressed('Tiles per page')).toEqual(['4']);
    expect(tileIds()).toEqual(['vm-1', 'vm-2', 'vm-3', 'vm-4']);
  });

  it('shows no pager when one page holds every machine', () => {
    show(fleetOf(5));
    expect(screen.queryByRole('group', { name: 'Pages' })).toBeNull();
  });

  it('features the first two of five tiles unless the grid is equal or the page is not full', () => {
    show(fleetOf(9));
    const grid = () => document.querySelector('[data-layout]') as HTMLElement;
    const large = () => [...document.querySelectorAll('.vt-tile--large')].map((el) => el.getAttribute('data-machine'));
    expect(grid().dataset.layout).toBe('featured');
    expect(large()).toEqual(['vm-1', 'vm-2']);
    fireEvent.click(screen.getByRole('button', { name: 'Next page' }));
    expect(grid().dataset.layout).toBe('columns');
    expect(large()).toEqual([]);
    fireEvent.click(screen.getByRole('button', { name: 'Previous page' }));
    fireEvent.click(screen.getByRole('button', { name: 'Equal grid' }));
    expect(grid().dataset.layout).toBe('columns');
    fireEvent.click(screen.getByRole('button', { name: '1' }));
    expect(grid().dataset.layout).toBe('single');
    expect(large()).toEqual(['vm-1']);
    expect(screen.queryByRole('button', { name: 'Equal grid' })).toBeNull();
  });
});

describe('a live tile', () => {
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval', 'setTimeout', 'clearTimeout', 'Date'] });
  });

  it('carries "VIEW ONLY", its status badge and the footer, whatever its state', () => {
    show([machine(1), machine(2, 'Error', { employeeName: 'Grace Hopper' })]);
    for (const [id, label] of [
      ['vm-1', 'Connected'],
      ['vm-2', 'Error'],
    ]) {
      expect(within(tile(id!)).getByText('VIEW ONLY')).toBeInTheDocument();
      expect(tile(id!).querySelector('.status-pill')).toHaveTextContent(label!);
    }
    expect(tile('vm-2').querySelector('footer')).toHaveTextContent('GHGrace HopperPC-2');
    expect(within(tile('vm-2')).queryByRole('button', { name: /Start viewing/ })).toBeNull();
    expect(tile('vm-2').querySelector('.vt-tile__offline')).toHaveTextContent('Error');
  });

  it('plays the stream muted, with the statistics line read once a second', async () => {
    const shown = show([machine(1)]);
    const live = await watch(shown, 'vm-1', 's1');
    const video = tile('vm-1').querySelector('video') as HTMLVideoElement;
    expect(tile('vm-1').dataset.tileState).toBe('watching');
    expect(video.muted).toBe(true);
    expect(video.srcObject).toBe(live.stream);
    const line = () => tile('vm-1').querySelector('.vt-tile__statistics');
    expect(line()).toHaveTextContent('Quality ThumbnailFPS —Bitrate —Latency — Secure');
    expect(tile('vm-1').querySelector('[data-statistic="quality"]')).toHaveAttribute(
      'title',
      'Server-applied profile: 480×270 @ 15 fps',
    );
    live.setReport([
      { type: 'inbound-rtp', kind: 'video', framesPerSecond: 15, bytesReceived: 0, framesDecoded: 1 },
      { type: 'candidate-pair', nominated: true, currentRoundTripTime: 0.004 },
    ]);
    expect(live.pc.getStats).not.toHaveBeenCalled();
    await act(async () => vi.advanceTimersByTime(1000));
    await settle();
    expect(live.pc.getStats).toHaveBeenCalledTimes(1);
    expect(line()).toHaveTextContent('FPS 15');
    expect(line()).toHaveTextContent('Latency 4 ms');
  });

  it('shows the capture state over a frozen feed, and a frozen feed after six still seconds', async () => {
    const shown = show([machine(1)]);
    const live = await watch(shown, 'vm-1', 's1');
    live.setReport([{ type: 'inbound-rtp', kind: 'video', framesDecoded: 40 }]);
    const alert = () => tile('vm-1').querySelector('.vt-tile__alert')?.textContent ?? null;
    for (let second = 0; second < 6; second++) {
      await act(async () => vi.advanceTimersByTime(1000));
      await settle();
    }
    expect(alert()).toBeNull();
    await act(async () => vi.advanceTimersByTime(1000));
    await settle();
    expect(alert()).toBe('No new frames — feed may be frozen');
    shown.redraw([machine(1, 'Online', { captureState: 'PausedLocked' })]);
    expect(alert()).toBe('Paused — screen locked');
    live.setReport([{ type: 'inbound-rtp', kind: 'video', framesDecoded: 41 }]);
    shown.redraw([machine(1)]);
    await act(async () => vi.advanceTimersByTime(1000));
    await settle();
    expect(alert()).toBeNull();
  });

  it('fails to "Connection failed"; "Try again" ends the session and brings "Start viewing" back', async () => {
    const shown = show([machine(1)]);
    const live = await watch(shown, 'vm-1', 's1');
    act(() => live.negotiation.handlers.onConnectionLost());
    expect(within(tile('vm-1')).getByText('Connection failed')).toBeInTheDocument();
    expect(tile('vm-1').querySelector('.vt-tile__statistics')).toBeNull();
    fireEvent.click(within(tile('vm-1')).getByRole('button', { name: 'Try again' }));
    await settle();
    expect(shown.stopLines()).toEqual(['stop s1 TileClosed']);
    expect(live.pc.close).toHaveBeenCalledTimes(1);
    expect(within(tile('vm-1')).getByRole('button', { name: /^Start viewing/ })).toBeInTheDocument();
    expect(shown.openLiveView).not.toHaveBeenCalled();
  });

  it('a refused ticket shows the same failure without the service text', async () => {
    const shown = show([machine(1)]);
    await startViewing('vm-1');
    shown.tickets[0]!.reject(new Error('Viewing is disabled for this machine.'));
    await settle();
    expect(tile('vm-1')).toHaveTextContent('Connection failed');
    expect(tile('vm-1')).not.toHaveTextContent('Viewing is disabled');
  });

  it('stops once with "TileClosed" and shows the status when its machine goes offline while watching', async () => {
    const shown = show([machine(1), machine(2)]);
    await watch(shown, 'vm-1', 's1');
    shown.redraw([machine(1, 'Offline'), machine(2)]);
    await settle();
    shown.redraw([machine(1, 'Offline'), machine(2)]);
    await settle();
    expect(shown.stopLines()).toEqual(['stop s1 TileClosed']);
    expect(tile('vm-1').dataset.tileState).toBe('notConnected');
    expect(tile('vm-1').querySelector('.vt-tile__offline')).toHaveTextContent('Offline');
    shown.redraw([machine(1), machine(2)]);
    await settle();
    expect(within(tile('vm-1')).getByRole('button', { name: /^Start viewing/ })).toBeInTheDocument();
    expect(shown.sent.filter((line) => line.startsWith('ticket'))).toHaveLength(1);
  });

  it('returns to "Start viewing" without a stop call when the service ends the session', async () => {
    const shown = show([machine(1)]);
    const live = await watch(shown, 'vm-1', 's1');
    act(() => live.negotiation.handlers.onSessionEnded());
    await settle();
    expect(within(tile('vm-1')).getByRole('button', { name: /^Start viewing/ })).toBeInTheDocument();
    expect(shown.stopLines()).toEqual([]);
    expect(live.signaling.stop).toHaveBeenCalledTimes(1);
  });

  it('paging away stops the watching tiles of the page left behind', async () => {
    const shown = show(fleetOf(6));
    await watch(shown, 'vm-1', 's1');
    await watch(shown, 'vm-2', 's2');
    fireEvent.click(screen.getByRole('button', { name: 'Next page' }));
    await settle();
    expect(shown.stopLines().sort()).toEqual(['stop s1 TileClosed', 'stop s2 TileClosed']);
    fireEvent.click(screen.getByRole('button', { name: 'Previous page' }));
    expect(within(tile('vm-1')).getByRole('button', { name: /^Start viewing/ })).toBeInTheDocument();
  });

  it('leaving the page stops every watching tile', async () => {
    const shown = show(fleetOf(3));
    await watch(shown, 'vm-1', 's1');
    await watch(shown, 'vm-3', 's3');
    shown.view.unmount();
    await settle();
    expect(shown.stopLines().sort()).toEqual(['stop s1 TileClosed', 'stop s3 TileClosed']);
  });

  it.each(['pagehide', 'beforeunload'])(
    'on %s every tile holding a session stops it through the keep-alive request, once',
    async (event) => {
      const shown = show(fleetOf(3));
      await watch(shown, 'vm-1', 's1');
      await startViewing('vm-2');
      shown.tickets.at(-1)!.resolve(tileTicket('s2'));
      await settle();
      await startViewing('vm-3');
      window.dispatchEvent(new Event(event));
      expect(shown.stopLines().sort()).toEqual(['keep-alive s1 TileClosed', 'keep-alive s2 TileClosed']);
      // The other of the two, and the tiles' own ending after them, stop nothing again.
      window.dispatchEvent(new Event(event === 'pagehide' ? 'beforeunload' : 'pagehide'));
      shown.view.unmount();
      await settle();
      expect(shown.stopLines()).toHaveLength(2);
    },
  );

  it('clicking a connected tile opens the live window; its buttons do not; the pop-out does for any tile', async () => {
    const shown = show([machine(1), machine(2, 'Offline')]);
    fireEvent.click(within(tile('vm-1')).getByRole('button', { name: /^Start viewing/ }));
    expect(shown.openLiveView).not.toHaveBeenCalled();
    fireEvent.click(tile('vm-2'));
    expect(shown.openLiveView).not.toHaveBeenCalled();
    fireEvent.click(tile('vm-1').querySelector('.vt-tile__frame')!);
    fireEvent.click(within(tile('vm-2')).getByRole('button', { name: 'Pop out to a separate window: PC-2' }));
    expect(shown.openLiveView.mock.calls.map(([m]) => (m as Workstation).id)).toEqual(['vm-1', 'vm-2']);
    expect(within(tile('vm-2')).getByRole('button', { name: /Pop out/ })).toHaveAttribute(
      'title',
      'Pop out to a separate window',
    );
  });
});

describe("a tile's presence", () => {
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
  });

  it('is asked at once and every five seconds, only for connected machines', async () => {
    const shown = show([machine(1), machine(2, 'Offline')]);
    await settle();
    expect(shown.presenceCalls).toEqual(['vm-1']);
    await act(async () => vi.advanceTimersByTime(4999));
    expect(shown.presenceCalls).toEqual(['vm-1']);
    await act(async () => vi.advanceTimersByTime(1));
    expect(shown.presenceCalls).toEqual(['vm-1', 'vm-1']);
  });

  it('marks a watched machine "LIVE" with its viewer count, and keeps it through a failure', async () => {
    const shown = show([machine(1)]);
    shown.presenceOf.set('vm-1', { notificationState: 'LiveMonitoringActive', activeViewerCount: 2 });
    await act(async () => vi.advanceTimersByTime(5000));
    await settle();
    expect(tile('vm-1')).toHaveClass('vt-tile--live');
    expect(within(tile('vm-1')).getByText('LIVE')).toBeInTheDocument();
    expect(tile('vm-1').querySelector('[data-presence]')).toHaveTextContent('2 viewing');
    shown.presenceOf.set('vm-1', new Error('Failed to load VM presence.'));
    await act(async () => vi.advanceTimersByTime(5000));
    await settle();
    expect(tile('vm-1').querySelector('[data-presence]')).toHaveTextContent('2 viewing');
  });

  it('says "viewing state unknown" with its hint when the call fails before any answer', async () => {
    const shown = show([machine(1)], {});
    shown.presenceOf.set('vm-1', new Error('Failed to load VM presence.'));
    shown.redraw([machine(1, 'Offline')]);
    shown.redraw([machine(1)]);
    await settle();
    const footer = tile('vm-1').querySelector('[data-presence]');
    expect(footer).toHaveTextContent('viewing state unknown');
    expect(footer).toHaveAttribute(
      'title',
      'The presence endpoint could not be reached, so whether anyone is viewing is unknown.',
    );
    expect(tile('vm-1')).not.toHaveClass('vt-tile--live');
  });

  it('forgets the presence when the machine leaves "connected", and drops answers after the tile went', async () => {
    const shown = show([machine(1)]);
    shown.presenceOf.set('vm-1', { notificationState: 'LiveMonitoringActive', activeViewerCount: 1 });
    await act(async () => vi.advanceTimersByTime(5000));
    await settle();
    shown.redraw([machine(1, 'Reconnecting')]);
    await settle();
    expect(tile('vm-1')).not.toHaveClass('vt-tile--live');
    expect(tile('vm-1').querySelector('[data-presence]')).toBeNull();
    expect(shown.presenceSignals.every((signal) => signal.aborted)).toBe(true);
    const calls = shown.presenceCalls.length;
    await act(async () => vi.advanceTimersByTime(20_000));
    expect(shown.presenceCalls).toHaveLength(calls);
  });
});

describe('the tabs view', () => {
  const openTabs = () => [...document.querySelectorAll('[data-tab]')].map((el) => el.getAttribute('data-tab'));

  it('opens the stored tabs that are still in the fleet, and shows the first as a large tile', () => {
    const shown = show(fleetOf(3), { stored: { [OPEN_TABS_KEY]: '["vm-3","gone","vm-1"]' } });
    fireEvent.click(screen.getByRole('button', { name: 'Tabs' }));
    expect(openTabs()).toEqual(['vm-3', 'vm-1']);
    expect(tileIds()).toEqual(['vm-3']);
    expect(tile('vm-3')).toHaveClass('vt-tile--large');
    expect(shown.store.values.get(OPEN_TABS_KEY)).toBe('["vm-3","vm-1"]');
    expect(screen.queryByRole('group', { name: 'Tiles per page' })).toBeNull();
    expect(pressed('View')).toEqual(['Tabs']);
  });

  it.each([
    ['nothing stored', {}],
    ['a value that is not JSON', { [OPEN_TABS_KEY]: '["vm-1"' }],
  ])('with %s shows the empty texts', (_case, stored) => {
    show(fleetOf(2), { stored });
    fireEvent.click(screen.getByRole('button', { name: 'Tabs' }));
    expect(openTabs()).toEqual([]);
    expect(screen.getByText('No VMs open')).toBeInTheDocument();
    expect(screen.getByText('Use “Open VM” to add machines as tabs.')).toBeInTheDocument();
  });

  it('opens machines from the "Open VM" list, connected first, and writes each change', () => {
    const shown = show([machine(1, 'Offline'), machine(2), machine(3)]);
    fireEvent.click(screen.getByRole('button', { name: 'Tabs' }));
    const openVm = screen.getByRole('button', { name: 'Open VM' });
    fireEvent.click(openVm);
    const list = screen.getByRole('list', { name: 'Machines to open' });
    expect(
      within(list)
        .getAllByRole('button')
        .map((b) => b.textContent),
    ).toEqual(['PC-2Person 2', 'PC-3Person 3', 'PC-1Person 1']);
    fireEvent.click(within(list).getByRole('button', { name: /PC-3/ }));
    expect(screen.queryByRole('list', { name: 'Machines to open' })).toBeNull();
    fireEvent.click(openVm);
    fireEvent.click(
      within(screen.getByRole('list', { name: 'Machines to open' })).getByRole('button', { name: /PC-1/ }),
    );
    expect(openTabs()).toEqual(['vm-3', 'vm-1']);
    expect(tileIds()).toEqual(['vm-1']);
    expect(shown.store.values.get(OPEN_TABS_KEY)).toBe('["vm-3","vm-1"]');
    fireEvent.click(openVm);
    fireEvent.click(
      within(screen.getByRole('list', { name: 'Machines to open' })).getByRole('button', { name: /PC-2/ }),
    );
    expect(screen.queryByRole('button', { name: 'Open VM' })).toBeNull();
  });

  it('closing the active tab activates the first remaining one; closing another keeps the active', () => {
    const shown = show(fleetOf(3), { stored: { [OPEN_TABS_KEY]: '["vm-1","vm-2","vm-3"]' } });
    fireEvent.click(screen.getByRole('button', { name: 'Tabs' }));
    fireEvent.click(screen.getByRole('button', { name: 'PC-3' }));
    expect(tileIds()).toEqual(['vm-3']);
    expect(screen.getByRole('button', { name: 'PC-3' })).toHaveAttribute('aria-current', 'true');
    fireEvent.click(screen.getByRole('button', { name: 'Close PC-1' }));
    expect(tileIds()).toEqual(['vm-3']);
    fireEvent.click(screen.getByRole('button', { name: 'Close PC-3' }));
    expect(openTabs()).toEqual(['vm-2']);
    expect(tileIds()).toEqual(['vm-2']);
    expect(shown.store.values.get(OPEN_TABS_KEY)).toBe('["vm-2"]');
  });

  it('switching tabs stops the tile that was watching', async () => {
    const shown = show(fleetOf(2), { stored: { [OPEN_TABS_KEY]: '["vm-1","vm-2"]' } });
    fireEvent.click(screen.getByRole('button', { name: 'Tabs' }));
    await watch(shown, 'vm-1', 's1');
    fireEvent.click(screen.getByRole('button', { name: 'PC-2' }));
    await settle();
    expect(shown.stopLines()).toEqual(['stop s1 TileClosed']);
  });

  it('keeps working with a list in memory when the store throws', () => {
    show(fleetOf(2), { throwingStore: true });
    fireEvent.click(screen.getByRole('button', { name: 'Tabs' }));
    fireEvent.click(screen.getByRole('button', { name: 'Open VM' }));
    fireEvent.click(
      within(screen.getByRole('list', { name: 'Machines to open' })).getByRole('button', { name: /PC-2/ }),
    );
    expect(openTabs()).toEqual(['vm-2']);
    expect(tileIds()).toEqual(['vm-2']);
  });
});
