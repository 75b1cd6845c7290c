// What the Live Monitoring page needs from outside: its tiles' viewing calls
// and negotiations, the presence call and the preference store.
import { apiClient } from '../../core/api-client';
import { preloadHubClient } from '../../core/hub/hub-connection';
import { signalRHubTransport, type HubTransport } from '../../core/hub/hub-transport';
import { preferences, type GuardedStore } from '../../core/storage';
import { openLiveView } from '../viewing/negotiation';
import { viewingCalls, type ViewingCalls } from '../viewing/viewing-calls';
import { fetchPresence } from '../viewing/presence-call';
import type { TileViewingServices } from './tile-live-view';
import type { Presence } from './tile-presence';

export interface MonitoringServices extends TileViewingServices {
  loadPresence(vmId: string, signal: AbortSignal): Promise<Presence>;
  preferences: GuardedStore;
}

let calls: ViewingCalls | null = null;
let transport: HubTransport | null = null;

/** The page's services over the console's client; the hub is made on the first "Start viewing". */
export function liveMonitoringServices(): MonitoringServices {
  const viewing = () => (calls ??= viewingCalls(apiClient));
  const hub = () => (transport ??= signalRHubTransport({ origin: apiClient.origin, client: apiClient }));
  return {
    calls: {
      requestTicket: (...request) => {
        // The viewing connection opens as soon as the ticket is in: its client loads meanwhile.
        preloadHubClient();
        return viewing().requestTicket(...request);
      },
      stop: (sessionId, reason) => viewing().stop(sessionId, reason),
      stopKeepAlive: (sessionId, reason) => viewing().stopKeepAlive(sessionId, reason),
    },
    openLiveView: (ticket, handlers, isCancelled, options) =>
      openLiveView(ticket, handlers, isCancelled, options, { transport: hub() }),
    loadPresence: (vmId, signal) => fetchPresence(apiClient, vmId, signal),
    preferences,
  };
}
