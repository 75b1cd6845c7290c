import { describe, expect, it } from 'vitest';
import { quietLoaders } from './fake-shell-services';
import { createWatchLists, EMPTY_WATCH, WATCH_INTERVAL_MS, type IntervalTimers, type WatchLoaders } from './watch-lists';

function manualTimers() {
  const running = new Map<number, () => void>();
  let next = 1;
  const timers: IntervalTimers = {
    setInterval(callback, ms) {
      expect(ms).toBe(WATCH_INTERVAL_MS);
      running.set(next, callback);
      return next++;
    },
    clearInterval(handle) {
      running.delete(handle as number);
    },
  };
  return { timers, tick: () => [...running.values()].forEach((callback) => callback()), count: () => running.size };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((res) => {
    resolve = res;
  });
  return { promise, resolve };
}

const ann = { virtualMachineId: 'm1', employeeName: 'Ann' };
const bo = { virtualMachineId: 'm2', employeeName: 'Bo' };

describe('watch lists', () => {
  it('load the lists and the one-time answers on start', async () => {
    const { timers } = manualTimers();
    const lists = createWatchLists(
      {
        ...quietLoaders,
        tamperLockouts: async () => [ann],
        posture: async () => ({ enforcedCount: 7, totalCount: 9 }),
        tabPermissions: async () => [{ tab: 'Logs', level: 'None' }],
        varnelDnsEnabled: async () => true,
      },
      timers,
    );
    lists.start();
    await settle();
    expect(lists.getSnapshot()).toMatchObject({
      tamperLockouts: [ann],
      posture: { enforcedCount: 7, totalCount: 9 },
      tabPermissions: [{ tab: 'Logs', level: 'None' }],
      varnelDnsEnabled: true,
    });
  });

  it('poll every interval; a failed poll keeps the previous list', async () => {
    const { timers, tick } = manualTimers();
    const answers: (() => Promise<typeof ann[]>)[] = [async () => [ann], () => Promise.reject(new Error('down')), async () => [bo]];
    let calls = 0;
    const lists = createWatchLists({ ...quietLoaders, maintenance: () => (answers[calls++] as () => Promise<typeof ann[]>)() }, timers);
    lists.start();
    await settle();
    expect(lists.getSnapshot().maintenance).toEqual([ann]);
    tick();
    await settle();
    expect(lists.getSnapshot().maintenance).toEqual([ann]);
    tick();
    await settle();
    expect(lists.getSnapshot().maintenance).toEqual([bo]);
    expect(calls).toBe(3);
  });

  it.each<[string, Partial<WatchLoaders>]>([
    ['a failed posture leaves the pill hidden', { posture: () => Promise.reject(new Error('x')) }],
    ['failed tab permissions leave none', { tabPermissions: () => Promise.reject(new Error('x')) }],
    ['a failed VarnelDNS status counts as disabled', { varnelDnsEnabled: () => Promise.reject(new TypeError('fetch')) }],
  ])('%s', async (_, loaders) => {
    const lists = createWatchLists({ ...quietLoaders, ...loaders }, manualTimers().timers);
    lists.start();
    await settle();
    const snapshot = lists.getSnapshot();
    if (loaders.posture) expect(snapshot.posture).toBeNull();
    if (loaders.tabPermissions) expect(snapshot.tabPermissions).toBeNull();
    if (loaders.varnelDnsEnabled) expect(snapshot.varnelDnsEnabled).toBe(false);
  });

  it('stop empties every list, ends the polls and drops answers that come later', async () => {
    const { timers, count } = manualTimers();
    const late = deferred<typeof ann[]>();
    let first = true;
    const lists = createWatchLists(
      {
        ...quietLoaders,
        tamperLockouts: () => {
          if (first) {
            first = false;
            return Promise.resolve([ann]);
          }
          return late.promise;
        },
        posture: async () => ({ enforcedCount: 9, totalCount: 9 }),
      },
      timers,
    );
    lists.start();
    await settle();
    expect(lists.getSnapshot().tamperLockouts).toEqual([ann]);
    lists.stop();
    expect(lists.getSnapshot()).toEqual(EMPTY_WATCH);
    expect(count()).toBe(0);
    late.resolve([bo]);
    await settle();
    expect(lists.getSnapshot()).toEqual(EMPTY_WATCH);
  });

  it('an answer from before a sign-out does not land in the next sign-in', async () => {
    const { timers } = manualTimers();
    const old = deferred<typeof ann[]>();
    const loads = [() => old.promise, async () => [bo]];
    let calls = 0;
    const restarted = createWatchLists({ ...quietLoaders, maintenance: () => (loads[calls++] as () => Promise<typeof ann[]>)() }, timers);
    restarted.start();
    restarted.stop();
    restarted.start();
    await settle();
    old.resolve([ann]);
    await settle();
    expect(restarted.getSnapshot().maintenance).toEqual([bo]);
  });
});
