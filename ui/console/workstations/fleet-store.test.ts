import { describe, expect, it, vi } from 'vitest';
import { ApiError } from '../../core/api-error';
import { createFleetStore } from './fleet-store';
import type { ServiceMachineRecord } from './workstation';

const machine = (id: string, status = 'Online'): ServiceMachineRecord =>
  ({ id, employeeName: `Emp ${id}`, status, lastSeenUtc: null }) as ServiceMachineRecord;

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

describe('fleet store', () => {
  it('a successful load replaces the list whole and tells its observers', async () => {
    const loader = vi
      .fn()
      .mockResolvedValueOnce([machine('a'), machine('b')])
      .mockResolvedValueOnce([machine('c')]);
    const store = createFleetStore(loader);
    const seen: boolean[] = [];
    store.subscribe(() => seen.push(store.getSnapshot().loading));
    await store.reload();
    expect(store.getSnapshot().machines.map((m) => m.id)).toEqual(['a', 'b']);
    await store.reload();
    expect(store.getSnapshot().machines.map((m) => m.id)).toEqual(['c']);
    expect(seen).toEqual([true, false, true, false]);
  });

  it.each([
    [
      'an ApiError keeps its code',
      new ApiError('Organisation suspended.', 403, 'org_suspended'),
      'Organisation suspended.',
      'org_suspended',
    ],
    ['an error without a message gets the fixed text', new Error(''), 'Failed to load virtual machines.', null],
    ['a transport failure shows its message', new TypeError('Failed to fetch'), 'Failed to fetch', null],
  ])('a failed load leaves the previous list in place: %s', async (_name, failure, message, code) => {
    const loader = vi
      .fn()
      .mockResolvedValueOnce([machine('a')])
      .mockRejectedValueOnce(failure)
      .mockResolvedValueOnce([machine('b')]);
    const store = createFleetStore(loader);
    await store.reload();
    await store.reload();
    expect(store.getSnapshot()).toMatchObject({ loaded: true, loading: false, error: { message, code } });
    expect(store.getSnapshot().machines.map((m) => m.id)).toEqual(['a']);
    await store.reload();
    expect(store.getSnapshot().error).toBeNull();
  });

  it('a first load that fails leaves the fleet not loaded, which a later success ends', async () => {
    const store = createFleetStore(vi.fn().mockRejectedValueOnce(new Error('down')).mockResolvedValueOnce([]));
    await store.reload();
    expect(store.getSnapshot()).toMatchObject({ machines: [], loaded: false, error: { message: 'down' } });
    await store.reload();
    expect(store.getSnapshot()).toEqual({ machines: [], loaded: true, loading: false, error: null });
  });

  it('a newer reload wins over an older one that answers later', async () => {
    const first = deferred<ServiceMachineRecord[]>();
    const second = deferred<ServiceMachineRecord[]>();
    const signals: AbortSignal[] = [];
    const loader = vi.fn((signal: AbortSignal) => {
      signals.push(signal);
      return signals.length === 1 ? first.promise : second.promise;
    });
    const store = createFleetStore(loader);
    const older = store.reload();
    const newer = store.reload();
    expect(signals[0]?.aborted).toBe(true);
    second.resolve([machine('new')]);
    await newer;
    first.resolve([machine('old')]);
    await older;
    expect(store.getSnapshot().machines.map((m) => m.id)).toEqual(['new']);
    expect(store.getSnapshot().loading).toBe(false);
  });

  it('clear drops the records and a load still running counts for nothing', async () => {
    const gate = deferred<ServiceMachineRecord[]>();
    const store = createFleetStore(
      vi
        .fn()
        .mockResolvedValueOnce([machine('a')])
        .mockReturnValueOnce(gate.promise),
    );
    await store.reload();
    const late = store.reload();
    store.clear();
    gate.resolve([machine('b')]);
    await late;
    expect(store.getSnapshot()).toEqual({ machines: [], loaded: false, loading: false, error: null });
  });

  it('status events patch one record; an unknown id changes nothing and tells no one', async () => {
    const store = createFleetStore(vi.fn().mockResolvedValue([machine('a'), machine('b')]));
    await store.reload();
    const listener = vi.fn();
    store.subscribe(listener);
    store.applyStatusEvent({ machineId: 'b', status: 'Error' });
    expect(store.getSnapshot().machines.map((m) => m.status)).toEqual(['connected', 'error']);
    expect(listener).toHaveBeenCalledTimes(1);
    const before = store.getSnapshot();
    store.applyStatusEvent({ machineId: 'zzz', status: 'Error' });
    expect(store.getSnapshot()).toBe(before);
    expect(listener).toHaveBeenCalledTimes(1);
  });

  it('a burst of status events is one update; the last event for a machine wins; unknown ids are skipped', async () => {
    const store = createFleetStore(vi.fn().mockResolvedValue([machine('a'), machine('b'), machine('c')]));
    await store.reload();
    const listener = vi.fn();
    store.subscribe(listener);
    store.applyStatusEvents([
      { machineId: 'a', status: 'Error' },
      { machineId: 'zzz', status: 'Error' },
      { machineId: 'c', status: 'AgentStopped' },
      { machineId: 'a', status: 'Reconnecting' },
    ]);
    expect(store.getSnapshot().machines.map((m) => m.status)).toEqual(['reconnecting', 'connected', 'agentStopped']);
    expect(listener).toHaveBeenCalledTimes(1);
    const before = store.getSnapshot();
    store.applyStatusEvents([{ machineId: 'zzz', status: 'Online' }]);
    store.applyStatusEvents([]);
    expect(store.getSnapshot()).toBe(before);
    expect(listener).toHaveBeenCalledTimes(1);
  });
});
