import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { settle } from '../../core/testing/settle';
import type { TabPermission } from '../../core/permissions';
import type { SecurityPosture } from './api';
import type { PendingInstall, PendingTransfer, WatchEntry } from './notifications';
import { createWatchLists, EMPTY_WATCH, type WatchLoaders, type WatchSnapshot } from './watch-lists';

const ann: WatchEntry = { machineId: 'm1', employeeName: 'Ann' };
const bo: WatchEntry = { machineId: 'm2', employeeName: 'Bo' };
const install: PendingInstall = { ...ann, processName: 'setup.exe' };
const transfer: PendingTransfer = { ...bo, fileName: 'report.pdf', site: 'drive.example' };
// The shell polls every 15 s: stated here, not read from the code under test.
const POLL_MS = 15_000;

const posture: SecurityPosture = { enforcedCount: 7, totalCount: 9 };

const POLLED = ['tamperLockouts', 'maintenance', 'pendingInstalls', 'pendingTransfers'] as const;
const ONCE = ['posture', 'tabPermissions', 'varnelDnsEnabled'] as const;

function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((res) => {
    resolve = res;
  });
  return { promise, resolve };
}

/** Every loader answers at once with something other than the empty start; each is a spy. */
function answeringLoaders(change: Partial<WatchLoaders> = {}) {
  const loaders = {
    tamperLockouts: vi.fn(async () => [ann]),
    maintenance: vi.fn(async () => [bo]),
    pendingInstalls: vi.fn(async () => [install]),
    pendingTransfers: vi.fn(async () => [transfer]),
    posture: vi.fn(async () => posture),
    tabPermissions: vi.fn(async (): Promise<TabPermission[]> => [{ tab: 'Logs', level: 'None' }]),
    varnelDnsEnabled: vi.fn(async () => true),
    ...change,
  };
  return loaders as typeof loaders & WatchLoaders;
}

const callCounts = (loaders: WatchLoaders) =>
  Object.fromEntries([...POLLED, ...ONCE].map((key) => [key, vi.mocked(loaders[key]).mock.calls.length]));

const ANSWERED: WatchSnapshot = {
  tamperLockouts: [ann],
  maintenance: [bo],
  pendingInstalls: [install],
  pendingTransfers: [transfer],
  posture,
  tabPermissions: [{ tab: 'Logs', level: 'None' }],
  varnelDnsEnabled: true,
};

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
});

describe('watch lists while signed in', () => {
  it('start asks every loader once and applies every answer', async () => {
    const loaders = answeringLoaders();
    const lists = createWatchLists(loaders);
    lists.start();
    await settle();
    expect(lists.getSnapshot()).toEqual(ANSWERED);
    expect(callCounts(loaders)).toEqual({
      tamperLockouts: 1,
      maintenance: 1,
      pendingInstalls: 1,
      pendingTransfers: 1,
      posture: 1,
      tabPermissions: 1,
      varnelDnsEnabled: 1,
    });
  });

  it('polls the four lists every 15 s, and only them', async () => {
    const loaders = answeringLoaders();
    const lists = createWatchLists(loaders);
    lists.start();
    await settle();
    await vi.advanceTimersByTimeAsync(POLL_MS - 1);
    expect(callCounts(loaders)['maintenance']).toBe(1);
    await vi.advanceTimersByTimeAsync(1);
    for (const key of POLLED) expect(vi.mocked(loaders[key]), key).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(2 * POLL_MS);
    for (const key of POLLED) expect(vi.mocked(loaders[key]), key).toHaveBeenCalledTimes(4);
    for (const key of ONCE) expect(vi.mocked(loaders[key]), key).toHaveBeenCalledTimes(1);
  });

  it('a second start while running adds no second poll', async () => {
    const loaders = answeringLoaders();
    const lists = createWatchLists(loaders);
    lists.start();
    lists.start();
    await vi.advanceTimersByTimeAsync(POLL_MS);
    expect(callCounts(loaders)).toMatchObject({ tamperLockouts: 2, posture: 1 });
  });

  it('each poll replaces the list, a failed poll keeps the previous one, and listeners hear every change', async () => {
    const answers = [
      () => Promise.resolve([ann]),
      () => Promise.reject(new Error('down')),
      () => Promise.resolve([bo]),
    ];
    const maintenance = vi.fn(() => (answers.shift() ?? (() => Promise.resolve([])))());
    const lists = createWatchLists(answeringLoaders({ maintenance }));
    const seen: (readonly WatchEntry[])[] = [];
    lists.subscribe(() => seen.push(lists.getSnapshot().maintenance));
    lists.start();
    await settle();
    expect(lists.getSnapshot().maintenance).toEqual([ann]);
    await vi.advanceTimersByTimeAsync(POLL_MS);
    expect(lists.getSnapshot().maintenance).toEqual([ann]);
    await vi.advanceTimersByTimeAsync(POLL_MS);
    expect(lists.getSnapshot().maintenance).toEqual([bo]);
    expect(maintenance).toHaveBeenCalledTimes(3);
    expect(seen.at(-1)).toEqual([bo]);
    expect(seen).toContainEqual([ann]);
  });

  it.each<[string, Partial<WatchLoaders>, Partial<WatchSnapshot>]>([
    ['a failed posture leaves the pill hidden', { posture: () => Promise.reject(new Error('x')) }, { posture: null }],
    [
      'failed tab permissions leave none',
      { tabPermissions: () => Promise.reject(new Error('x')) },
      { tabPermissions: null },
    ],
    [
      'a failed VarnelDNS status counts as disabled',
      { varnelDnsEnabled: () => Promise.reject(new TypeError('fetch')) },
      { varnelDnsEnabled: false },
    ],
    [
      'a failed first poll leaves that list empty',
      { pendingInstalls: () => Promise.reject(new Error('x')) },
      { pendingInstalls: [] },
    ],
  ])('%s; every other answer still applies', async (_name, failing, expected) => {
    const lists = createWatchLists(answeringLoaders(failing));
    lists.start();
    await settle();
    expect(lists.getSnapshot()).toEqual({ ...ANSWERED, ...expected });
  });
});

describe('a refresh after a page changed something', () => {
  it('polls the four lists at once and asks nothing else again', async () => {
    const loaders = answeringLoaders();
    const lists = createWatchLists(loaders);
    lists.start();
    await settle();
    lists.refresh();
    await settle();
    expect(callCounts(loaders)).toEqual({
      tamperLockouts: 2,
      maintenance: 2,
      pendingInstalls: 2,
      pendingTransfers: 2,
      posture: 1,
      tabPermissions: 1,
      varnelDnsEnabled: 1,
    });
  });

  it('a poll sent before the refresh and answered after it does not bring the old list back', async () => {
    const before = deferred<WatchEntry[]>();
    const answers = [() => before.promise, () => Promise.resolve([bo])];
    const maintenance = vi.fn(() => (answers.shift() ?? (() => Promise.resolve([bo])))());
    const lists = createWatchLists(answeringLoaders({ maintenance }));
    lists.start();
    lists.refresh();
    await settle();
    expect(lists.getSnapshot().maintenance).toEqual([bo]);
    before.resolve([ann]);
    await settle();
    expect(lists.getSnapshot().maintenance).toEqual([bo]);
  });

  it('asks nothing while signed out', () => {
    const loaders = answeringLoaders();
    const lists = createWatchLists(loaders);
    lists.refresh();
    lists.start();
    lists.stop();
    lists.refresh();
    expect(vi.mocked(loaders.maintenance).mock.calls.length).toBe(1);
  });
});

describe('watch lists after sign-out', () => {
  it('stop empties every list, tells the listeners, aborts the requests and polls no more', async () => {
    const loaders = answeringLoaders();
    const lists = createWatchLists(loaders);
    const listener = vi.fn();
    lists.subscribe(listener);
    lists.start();
    await settle();
    const signal = vi.mocked(loaders.tamperLockouts).mock.calls[0]?.[0] as AbortSignal;
    expect(signal.aborted).toBe(false);
    listener.mockClear();

    lists.stop();
    expect(lists.getSnapshot()).toEqual(EMPTY_WATCH);
    expect(listener).toHaveBeenCalledTimes(1);
    expect(signal.aborted).toBe(true);
    await vi.advanceTimersByTimeAsync(4 * POLL_MS);
    expect(loaders.tamperLockouts).toHaveBeenCalledTimes(1);
    expect(listener).toHaveBeenCalledTimes(1);
  });

  it('a stop with nothing loaded tells no one', () => {
    const lists = createWatchLists(answeringLoaders());
    const listener = vi.fn();
    lists.subscribe(listener);
    lists.start();
    lists.stop();
    expect(listener).not.toHaveBeenCalled();
  });

  it.each(POLLED)('a %s answer that comes after stop is dropped', async (key) => {
    const late = deferred<never[]>();
    const lists = createWatchLists(answeringLoaders({ [key]: () => late.promise }));
    lists.start();
    lists.stop();
    late.resolve([]);
    await settle();
    expect(lists.getSnapshot()).toEqual(EMPTY_WATCH);
  });

  it('one-time answers that come after stop are dropped', async () => {
    const late = deferred<SecurityPosture>();
    const permissions = deferred<TabPermission[]>();
    const lists = createWatchLists(
      answeringLoaders({
        posture: () => late.promise,
        tabPermissions: () => permissions.promise,
      }),
    );
    lists.start();
    lists.stop();
    late.resolve(posture);
    permissions.resolve([{ tab: 'Logs', level: 'None' }]);
    await settle();
    expect(lists.getSnapshot()).toEqual(EMPTY_WATCH);
  });

  it('an answer from before a sign-out does not land in the next sign-in', async () => {
    const old = deferred<WatchEntry[]>();
    const loads = [() => old.promise, () => Promise.resolve([bo])];
    const lists = createWatchLists(
      answeringLoaders({ maintenance: () => (loads.shift() ?? (() => Promise.resolve([])))() }),
    );
    lists.start();
    lists.stop();
    lists.start();
    await settle();
    old.resolve([ann]);
    await settle();
    expect(lists.getSnapshot().maintenance).toEqual([bo]);
  });

  it('polling starts again after a new sign-in, once', async () => {
    const loaders = answeringLoaders();
    const lists = createWatchLists(loaders);
    lists.start();
    lists.stop();
    lists.start();
    await vi.advanceTimersByTimeAsync(POLL_MS);
    expect(loaders.maintenance).toHaveBeenCalledTimes(3);
  });
});
