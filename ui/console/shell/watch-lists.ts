// The estate-wide lists the shell keeps while signed in: four watch lists
// polled every 15 s and three loads made once per sign-in. A failed poll keeps
// the previous list; everything that answers after stop() is dropped.
import { useSyncExternalStore } from 'react';
import { createObservableStore, sameMembers } from '../../core/observable-store';
import { NewestAnswer } from '../../core/request/newest-answer';
import type { TabPermission } from '../../core/permissions';
import type { SecurityPosture } from './api';
import type { PendingInstall, PendingTransfer, WatchEntry } from './notifications';

export const WATCH_INTERVAL_MS = 15_000;

export interface WatchSnapshot {
  tamperLockouts: readonly WatchEntry[];
  maintenance: readonly WatchEntry[];
  pendingInstalls: readonly PendingInstall[];
  pendingTransfers: readonly PendingTransfer[];
  posture: SecurityPosture | null;
  /** None until loaded, and when the load failed. */
  tabPermissions: readonly TabPermission[] | null;
  varnelDnsEnabled: boolean;
}

export interface WatchLoaders {
  tamperLockouts(signal: AbortSignal): Promise<WatchEntry[]>;
  maintenance(signal: AbortSignal): Promise<WatchEntry[]>;
  pendingInstalls(signal: AbortSignal): Promise<PendingInstall[]>;
  pendingTransfers(signal: AbortSignal): Promise<PendingTransfer[]>;
  posture(signal: AbortSignal): Promise<SecurityPosture>;
  tabPermissions(signal: AbortSignal): Promise<TabPermission[]>;
  varnelDnsEnabled(signal: AbortSignal): Promise<boolean>;
}

export interface IntervalTimers {
  setInterval(callback: () => void, ms: number): unknown;
  clearInterval(handle: unknown): void;
}

const globalIntervals: IntervalTimers = {
  setInterval: (callback, ms) => globalThis.setInterval(callback, ms),
  clearInterval: (handle) => globalThis.clearInterval(handle as ReturnType<typeof setInterval>),
};

export interface WatchLists {
  subscribe(listener: () => void): () => void;
  getSnapshot(): WatchSnapshot;
  /** Signed in: the one-time loads and the first polls now, then a poll every 15 s. */
  start(): void;
  /** Signed out: stops the polls, drops late answers and empties every list. */
  stop(): void;
  /** Polls the four lists now (after a change a page made); nothing while signed out. */
  refresh(): void;
}

export const EMPTY_WATCH: WatchSnapshot = {
  tamperLockouts: [],
  maintenance: [],
  pendingInstalls: [],
  pendingTransfers: [],
  posture: null,
  tabPermissions: null,
  varnelDnsEnabled: false,
};

type PolledKey = 'tamperLockouts' | 'maintenance' | 'pendingInstalls' | 'pendingTransfers';
const POLLED: readonly PolledKey[] = ['tamperLockouts', 'maintenance', 'pendingInstalls', 'pendingTransfers'];

export function createWatchLists(loaders: WatchLoaders, timers: IntervalTimers = globalIntervals): WatchLists {
  const store = createObservableStore<WatchSnapshot>(EMPTY_WATCH, sameMembers);
  let session: AbortController | null = null;
  let interval: unknown = null;
  // A poll sent before a refresh must not bring back the list the refresh replaced.
  const newest = Object.fromEntries(POLLED.map((key) => [key, new NewestAnswer()])) as Record<PolledKey, NewestAnswer>;

  const update = (signal: AbortSignal, patch: Partial<WatchSnapshot>) => {
    if (signal.aborted) return;
    store.update((snapshot) => ({ ...snapshot, ...patch }));
  };

  const settle = <T>(signal: AbortSignal, load: Promise<T>, apply: (value: T) => Partial<WatchSnapshot>) => {
    load.then(
      (value) => update(signal, apply(value)),
      () => undefined,
    );
  };

  const poll = (signal: AbortSignal) => {
    for (const key of POLLED) {
      const ticket = newest[key].issue();
      settle(signal, loaders[key](signal) as Promise<WatchSnapshot[PolledKey]>, (list) =>
        newest[key].isNewest(ticket) ? { [key]: list } : {},
      );
    }
  };

  return {
    subscribe: store.subscribe,
    getSnapshot: store.getSnapshot,
    start() {
      if (session) return;
      const mine = new AbortController();
      session = mine;
      const { signal } = mine;
      settle(signal, loaders.posture(signal), (posture) => ({ posture }));
      settle(signal, loaders.tabPermissions(signal), (tabPermissions) => ({ tabPermissions }));
      settle(
        signal,
        loaders.varnelDnsEnabled(signal).catch(() => false),
        (varnelDnsEnabled) => ({ varnelDnsEnabled }),
      );
      poll(signal);
      interval = timers.setInterval(() => poll(signal), WATCH_INTERVAL_MS);
    },
    stop() {
      session?.abort();
      session = null;
      if (interval !== null) timers.clearInterval(interval);
      interval = null;
      store.set(EMPTY_WATCH);
    },
    refresh() {
      if (session) poll(session.signal);
    },
  };
}

export function useWatchLists(lists: WatchLists): WatchSnapshot {
  return useSyncExternalStore(lists.subscribe, lists.getSnapshot);
}
