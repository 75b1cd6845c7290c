import { describe, expect, it, vi } from 'vitest';
import { settle } from '../../core/testing/settle';
import { fakeHubTransport } from '../../core/hub/fake-hub-connection';
import { createLiveStatusLink, type LiveStatus } from './live-status-link';

function setUp() {
  const { transport, connections, latest } = fakeHubTransport();
  const open = vi.fn(() => transport.openStatus({}));
  const reloadMachines = vi.fn();
  const refreshBreaks = vi.fn();
  const link = createLiveStatusLink({
    open,
    handlers: { onVmStatusChanged: vi.fn() },
    reloadMachines,
    refreshBreaks,
  });
  const seen: LiveStatus[] = [];
  link.subscribe(() => seen.push(link.getSnapshot()));
  return { link, open, connections, latest, reloadMachines, refreshBreaks, seen };
}

async function started() {
  const s = setUp();
  s.link.start();
  await settle();
  s.latest().finishStart();
  await settle();
  return s;
}

describe('live status link', () => {
  it('starts as connecting', () => {
    expect(setUp().link.getSnapshot()).toBe('connecting');
  });

  it('goes live when the start succeeds', async () => {
    const s = await started();
    expect(s.link.getSnapshot()).toBe('live');
    expect(s.open).toHaveBeenCalledTimes(1);
  });

  it('goes down when the first start fails, and is not retried by itself', async () => {
    vi.useFakeTimers();
    try {
      const s = setUp();
      s.link.start();
      await settle();
      s.latest().failStart();
      await settle();
      expect(s.link.getSnapshot()).toBe('down');
      await vi.advanceTimersByTimeAsync(120_000);
      expect(s.open).toHaveBeenCalledTimes(1);
    } finally {
      vi.useRealTimers();
    }
  });

  it.each([
    ['a lost connection', ['lose'], 'reconnecting', 0],
    ['a lost connection that comes back', ['lose', 'back'], 'live', 1],
    ['a connection back after each of two losses', ['lose', 'back', 'lose', 'back'], 'live', 2],
    ['reconnection attempts exhausted', ['lose', 'close'], 'down', 0],
    ['a close without reconnecting', ['close'], 'down', 0],
  ] as const)('%s leaves the link %s with %i reloads', async (_name, steps, final, reloads) => {
    const s = await started();
    for (const step of steps) {
      if (step === 'lose') s.latest().loseConnection();
      if (step === 'back') s.latest().reestablish();
      if (step === 'close') s.latest().close();
    }
    expect(s.link.getSnapshot()).toBe(final);
    expect(s.reloadMachines).toHaveBeenCalledTimes(reloads);
    expect(s.refreshBreaks).toHaveBeenCalledTimes(reloads);
  });

  it('passes through every state of a lost and recovered connection in order', async () => {
    const s = await started();
    s.latest().loseConnection();
    s.latest().reestablish();
    expect(s.seen).toEqual(['live', 'reconnecting', 'live']);
  });

  it('stops a connection whose start completes after sign-out, and never uses it', async () => {
    const s = setUp();
    s.link.start();
    await settle();
    s.link.stop();
    const late = s.latest();
    late.finishStart();
    await settle();
    expect(late.stopped).toBe(1);
    expect(late.closed).toHaveLength(0);
    expect(s.link.getSnapshot()).toBe('connecting');
  });

  it('ignores a late failed start after sign-out', async () => {
    const s = setUp();
    s.link.start();
    await settle();
    s.link.stop();
    s.latest().failStart();
    await settle();
    expect(s.link.getSnapshot()).toBe('connecting');
  });

  it('stops the connection at sign-out without showing it as down', async () => {
    const s = await started();
    const connection = s.latest();
    s.link.stop();
    connection.close();
    expect(connection.stopped).toBe(1);
    expect(s.link.getSnapshot()).toBe('connecting');
  });

  it('reconnects on request: old connection stopped, new one opened, list reloaded at once', async () => {
    const s = setUp();
    s.link.start();
    await settle();
    s.latest().failStart();
    await settle();
    const old = s.latest();
    s.link.reconnect();
    expect(s.link.getSnapshot()).toBe('connecting');
    expect(s.reloadMachines).toHaveBeenCalledTimes(1);
    expect(s.refreshBreaks).not.toHaveBeenCalled();
    await settle();
    expect(s.open).toHaveBeenCalledTimes(2);
    s.latest().finishStart();
    await settle();
    expect(s.link.getSnapshot()).toBe('live');
    expect(old).not.toBe(s.latest());
  });

  it('stops the replaced connection and ignores its callbacks', async () => {
    const s = await started();
    const old = s.latest();
    old.close();
    expect(s.link.getSnapshot()).toBe('down');
    s.link.reconnect();
    await settle();
    s.latest().finishStart();
    await settle();
    expect(old.stopped).toBe(1);
    old.loseConnection();
    old.close();
    expect(s.link.getSnapshot()).toBe('live');
  });

  it('stops a replaced connection that finishes starting after the new one was asked for', async () => {
    const s = setUp();
    s.link.start();
    await settle();
    const first = s.latest();
    s.link.reconnect();
    await settle();
    first.finishStart();
    await settle();
    expect(first.stopped).toBe(1);
    expect(s.link.getSnapshot()).toBe('connecting');
    s.latest().finishStart();
    await settle();
    expect(s.link.getSnapshot()).toBe('live');
  });

  it('goes down when opening throws at once', async () => {
    const link = createLiveStatusLink({
      open: () => {
        throw new Error('no client');
      },
      handlers: { onVmStatusChanged: vi.fn() },
      reloadMachines: vi.fn(),
      refreshBreaks: vi.fn(),
    });
    link.start();
    await settle();
    expect(link.getSnapshot()).toBe('down');
  });
});
