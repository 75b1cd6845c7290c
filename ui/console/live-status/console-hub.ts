// The status side of the monitor hub as one object the console frame owns:
// the live status link, the break notifier and the batched fleet updates.
// The frame calls signIn() on entering the signed-in state and signOut() when
// it ends (or when the frame goes away).
//
//   const hub = createConsoleHub({ client: apiClient, fleet: fleetStore, transport });
//   useEffect(() => { hub.signIn(); return () => hub.signOut(); }, [hub]);   // while signed in
//   const status = useLiveStatus(hub.link);                 // 'connecting' | 'live' | 'reconnecting' | 'down'
//   <LiveStatusBanner status={status} onReconnect={hub.reconnect} />   (above the page content)
//   const { summaryByVm, toasts } = useBreakNotifier(hub.breaks);
//   <BreakNotices toasts={toasts} onDismiss={hub.breaks.dismiss} />    (anywhere; it positions itself)
import { useSyncExternalStore } from 'react';
import type { ApiClient } from '../../core/api-client';
import { loadBreakSummary } from './api';
import { createBreakNotifier, type BreakNotifier, type BreakNotifierSnapshot } from './break-notifier';
import type { HubTransport } from '../../core/hub/hub-transport';
import { createLiveStatusLink, type LiveStatus, type LiveStatusLink } from './live-status-link';
import {
  createStatusBatcher,
  fleetStatusSink,
  type FleetStatusTarget,
  type FlushScheduler,
  type StatusBatcher,
} from './status-batch';
import { openStatusConnection } from './status-connection';

/** The fleet store's side: status events in, whole-list reloads. */
export interface ConsoleHubFleet extends FleetStatusTarget {
  reload(): Promise<void> | void;
}

export interface ConsoleHubDeps {
  client: Pick<ApiClient, 'request'>;
  fleet: ConsoleHubFleet;
  /** Opens the status connection. */
  transport: HubTransport;
  /** Defaults to one flush per animation frame. */
  scheduleFlush?: FlushScheduler;
  now?: () => Date;
}

export interface ConsoleHub {
  link: LiveStatusLink;
  breaks: BreakNotifier;
  statusBatch: StatusBatcher;
  signIn(): void;
  signOut(): void;
  /** The banner's button. */
  reconnect(): void;
}

export function createConsoleHub(deps: ConsoleHubDeps): ConsoleHub {
  const now = deps.now ?? (() => new Date());
  const breaks = createBreakNotifier({ loadSummary: (signal) => loadBreakSummary(deps.client, now(), signal) });
  const statusBatch = createStatusBatcher(fleetStatusSink(deps.fleet), deps.scheduleFlush);
  const reloadMachines = () => {
    void Promise.resolve(deps.fleet.reload()).catch(() => undefined);
  };
  const link = createLiveStatusLink({
    open: (handlers) => openStatusConnection(deps.transport, handlers),
    handlers: {
      onVmStatusChanged: (change) => statusBatch.push(change),
      onBreakChanged: (change) => breaks.notify(change),
    },
    reloadMachines,
    refreshBreaks: () => void breaks.refresh(),
  });

  return {
    link,
    breaks,
    statusBatch,
    signIn() {
      breaks.start();
      link.start();
    },
    signOut() {
      link.stop();
      statusBatch.clear();
      breaks.stop();
    },
    reconnect: () => link.reconnect(),
  };
}

export function useLiveStatus(link: LiveStatusLink): LiveStatus {
  return useSyncExternalStore(link.subscribe, link.getSnapshot);
}

export function useBreakNotifier(breaks: BreakNotifier): BreakNotifierSnapshot {
  return useSyncExternalStore(breaks.subscribe, breaks.getSnapshot);
}
