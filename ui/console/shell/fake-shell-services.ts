// Small in-memory stand-ins for the frame's stores, for view tests.
import type { BreakSummaryEntry } from '../live-status/api';
import type { BreakNotifier, BreakNotifierSnapshot } from '../live-status/break-notifier';
import type { LiveStatus, LiveStatusLink } from '../live-status/live-status-link';
import { createMediaArchiver } from '../../media/archiver/media-archiver';
import { createObservableStore } from '../../core/observable-store';
import { createFleetStore, type FleetLoader } from '../workstations/fleet-store';
import type { AddressBar } from './navigation';
import type { ShellServices } from './shell-services';
import { createWatchLists, type WatchLoaders } from './watch-lists';

export function memoryAddressBar(start = '/') {
  const entries = [start];
  let index = 0;
  const pops = new Set<() => void>();
  const bar: AddressBar = {
    pathname: () => entries[index] as string,
    push(path) {
      entries.splice(index + 1, entries.length, path);
      index = entries.length - 1;
    },
    replace(path) {
      entries[index] = path;
    },
    onPop(listener) {
      pops.add(listener);
      return () => pops.delete(listener);
    },
  };
  const go = (step: number) => {
    index = Math.min(entries.length - 1, Math.max(0, index + step));
    for (const listener of [...pops]) listener();
  };
  return { bar, entries, back: () => go(-1), forward: () => go(1), index: () => index };
}

export const quietLoaders: WatchLoaders = {
  tamperLockouts: async () => [],
  maintenance: async () => [],
  pendingInstalls: async () => [],
  pendingTransfers: async () => [],
  posture: () => Promise.reject(new Error('not loaded')),
  tabPermissions: async () => [],
  varnelDnsEnabled: async () => false,
};

export interface FakeShellOptions {
  role?: string | null;
  loadFleet?: FleetLoader;
  loaders?: Partial<WatchLoaders>;
}

export function fakeShellServices(options: FakeShellOptions = {}) {
  const role = createObservableStore<string | null>(options.role === undefined ? 'SuperAdministrator' : options.role);
  const live = createObservableStore<LiveStatus>('live');
  const breaks = createObservableStore<BreakNotifierSnapshot>({
    summaryByVm: new Map<string, BreakSummaryEntry>(),
    toasts: [],
  });
  const link: LiveStatusLink = {
    subscribe: live.subscribe,
    getSnapshot: live.getSnapshot,
    start: () => undefined,
    stop: () => undefined,
    reconnect: () => undefined,
  };
  const notifier: BreakNotifier = {
    subscribe: breaks.subscribe,
    getSnapshot: breaks.getSnapshot,
    start: () => undefined,
    stop: () => undefined,
    notify: () => undefined,
    dismiss: () => undefined,
    hold: () => undefined,
    release: () => undefined,
    refresh: async () => undefined,
  };
  const hubCalls: string[] = [];
  const liveViewsOpened: string[] = [];
  const services: ShellServices = {
    fleet: createFleetStore(options.loadFleet ?? (async () => [])),
    watch: createWatchLists({ ...quietLoaders, ...options.loaders }),
    hub: {
      link,
      breaks: notifier,
      signIn: () => hubCalls.push('signIn'),
      signOut: () => hubCalls.push('signOut'),
      reconnect: () => hubCalls.push('reconnect'),
    },
    role: { subscribe: role.subscribe, getSnapshot: role.getSnapshot },
    // A plain browser's archiver: no folder, and the service is never asked.
    media: {
      archiver: createMediaArchiver({
        client: {
          request: () => Promise.reject(new Error('not asked')),
          getAccessToken: () => null,
          refreshAccessToken: async () => false,
        },
        bridge: {
          getFolder: async () => null,
          deviceName: async () => 'test',
          chooseFolder: async () => null,
          saveFromService: () => Promise.reject(new Error('not inside the desktop app')),
        },
      }),
      host: {
        isAvailable: () => false,
        autostartEnabled: async () => false,
        verifySavedFiles: () => Promise.reject(new Error('not inside the desktop app')),
        verifyProgress: () => Promise.reject(new Error('not inside the desktop app')),
        cancelVerify: async () => undefined,
        setAutostart: async (enabled: boolean) => enabled,
      },
    },
    openLiveView: (machine) => liveViewsOpened.push(machine.id),
  };
  return { services, setRole: role.set, setLiveStatus: live.set, setBreaks: breaks.set, hubCalls, liveViewsOpened };
}
