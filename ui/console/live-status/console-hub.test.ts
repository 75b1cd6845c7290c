import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { plainText } from '../../core/format/names-in-text';
import { createConsoleHub } from './console-hub';
import { settle } from '../../core/testing/settle';
import { fakeHubTransport } from '../../core/hub/fake-hub-connection';
import type { FlushScheduler } from './status-batch';

function setUp() {
  const { transport, connections, latest } = fakeHubTransport();
  const fleet = { applyStatusEvents: vi.fn(), reload: vi.fn(async () => undefined) };
  const summaryCalls: string[] = [];
  const client = {
    request: vi.fn(async (path: string) => {
      summaryCalls.push(path);
      return new Response('[]', { status: 200 });
    }),
  };
  const frames: Array<() => void> = [];
  const scheduleFlush: FlushScheduler = (flush) => {
    frames.push(flush);
    return () => undefined;
  };
  const hub = createConsoleHub({
    client,
    fleet,
    scheduleFlush,
    transport,
  });
  return { hub, fleet, summaryCalls, frames, latest, connections };
}

describe('console hub', () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it('on sign-in opens the status connection and loads the break summary', async () => {
    const s = setUp();
    s.hub.signIn();
    await settle();
    expect(s.connections).toHaveLength(1);
    expect(s.summaryCalls).toHaveLength(1);
    expect(s.summaryCalls[0]).toMatch(/^\/api\/breaks\/summary\?fromUtc=/);
    s.latest().finishStart();
    await settle();
    expect(s.hub.link.getSnapshot()).toBe('live');
  });

  it('applies status changes to the fleet once per frame', async () => {
    const s = setUp();
    s.hub.signIn();
    await settle();
    s.latest().finishStart();
    await settle();
    s.latest().emit('VmStatusChanged', { id: 'vm-1', status: 'Error', lastSeenUtc: 'T1' });
    s.latest().emit('VmStatusChanged', { id: 'vm-1', status: 'Online' });
    expect(s.fleet.applyStatusEvents).not.toHaveBeenCalled();
    for (const flush of s.frames.splice(0)) flush();
    expect(s.fleet.applyStatusEvents.mock.calls).toEqual([
      [[{ machineId: 'vm-1', status: 'Online', lastSeenUtc: 'T1' }]],
    ]);
  });

  it('passes break changes to the notifier', async () => {
    const s = setUp();
    s.hub.signIn();
    await settle();
    s.latest().finishStart();
    await settle();
    s.latest().emit('BreakChanged', {
      kind: 'Started',
      virtualMachineId: 'vm-1',
      who: 'Ana',
      plannedDurationSeconds: 600,
    });
    expect(s.hub.breaks.getSnapshot().toasts.map((t) => plainText(t.body))).toEqual(['Ana started a 10 min break']);
  });

  it('after an automatic reconnection reloads the list and the break summary', async () => {
    const s = setUp();
    s.hub.signIn();
    await settle();
    s.latest().finishStart();
    await settle();
    s.latest().loseConnection();
    expect(s.hub.link.getSnapshot()).toBe('reconnecting');
    s.latest().reestablish();
    await settle();
    expect(s.hub.link.getSnapshot()).toBe('live');
    expect(s.fleet.reload).toHaveBeenCalledTimes(1);
    expect(s.summaryCalls).toHaveLength(2);
  });

  it('"Reconnect" opens a new connection and reloads the list at the same time', async () => {
    const s = setUp();
    s.hub.signIn();
    await settle();
    s.latest().failStart();
    await settle();
    expect(s.hub.link.getSnapshot()).toBe('down');
    s.hub.reconnect();
    expect(s.fleet.reload).toHaveBeenCalledTimes(1);
    await settle();
    expect(s.connections).toHaveLength(2);
    s.latest().finishStart();
    await settle();
    expect(s.hub.link.getSnapshot()).toBe('live');
  });

  it('on sign-out stops the connection and forgets waiting changes, notices and the map', async () => {
    const s = setUp();
    s.hub.signIn();
    await settle();
    s.latest().finishStart();
    await settle();
    s.latest().emit('VmStatusChanged', { id: 'vm-1', status: 'Error' });
    s.latest().emit('BreakChanged', { kind: 'Started', virtualMachineId: 'vm-1', who: 'Ana' });
    const connection = s.latest();
    s.hub.signOut();
    for (const flush of s.frames.splice(0)) flush();
    expect(connection.stopped).toBe(1);
    expect(s.fleet.applyStatusEvents).not.toHaveBeenCalled();
    expect(s.hub.breaks.getSnapshot().toasts).toEqual([]);
    expect(s.hub.breaks.getSnapshot().summaryByVm.size).toBe(0);
  });

  it('a failed list reload after reconnection does not escape', async () => {
    const s = setUp();
    s.fleet.reload.mockRejectedValueOnce(new Error('Failed to load virtual machines.'));
    s.hub.signIn();
    await settle();
    s.latest().finishStart();
    await settle();
    s.latest().loseConnection();
    s.latest().reestablish();
    await settle();
    expect(s.hub.link.getSnapshot()).toBe('live');
  });
});
