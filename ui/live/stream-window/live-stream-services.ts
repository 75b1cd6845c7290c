// The live session window's services over the page's real client, hub and window.
import { loadFleet } from '../../console/workstations/api';
import { apiClient } from '../../core/api-client';
import { WEB_CONSOLE_ORIGIN } from '../../core/config';
import { isInsideHost } from '../../core/archive-bridge';
import { preloadHubClient, signalRConnectionFactory } from '../../core/hub/hub-connection';
import { createHubTransport, type HubTransport } from '../../core/hub/hub-transport';
import { startingAhead } from '../../core/hub/starting-ahead';
import { stallTest } from '../viewing/frozen-feed';
import { nextMediaState } from '../viewing/media-state';
import { openLiveView } from '../viewing/negotiation';
import { computeDisplayStatistics } from '../viewing/stream-statistics';
import { viewingCalls, type ViewingCalls } from '../viewing/viewing-calls';
import { createViewingSessionController } from '../viewing/viewing-session-controller';
import type { ViewingSessionController } from '../viewing/viewing-types';
import { requestFirstTicketNow, type EarlyTicketController } from './first-ticket';
import type { StreamWindowServices } from './stream-window-services';

export interface LiveStreamServices extends StreamWindowServices {
  /** Asks for the window's first ticket now, before the window is drawn; its controller is the window's. */
  requestTicketNow(vmId: string): void;
}

export function createLiveStreamServices(): LiveStreamServices {
  // The window opens without an access token: the client's first 401 refreshes one
  // from the signed-in administrator's cookie.
  // Made on first use: a window that shows only a notice opens no hub connection.
  let calls: ViewingCalls | null = null;
  let transport: HubTransport | null = null;
  const viewing = () => (calls ??= viewingCalls(apiClient));
  const connections = startingAhead(signalRConnectionFactory({ origin: apiClient.origin, client: apiClient }));
  const hub = () => (transport ??= createHubTransport(connections.create));
  const controllerFor = (vmId: string | null, ticketCalls = viewing()): ViewingSessionController => {
    // The viewing connection opens as soon as the ticket is in: its client loads meanwhile.
    preloadHubClient();
    return createViewingSessionController(ticketCalls, vmId);
  };
  // The first ticket starts the viewing connection before the window hears of it, and the
  // window hears of it a task later: the negotiation then leaves before the window redraws.
  const startingOnTicket = (inner: ViewingCalls): ViewingCalls => ({
    ...inner,
    async requestTicket(...args) {
      const ticket = await inner.requestTicket(...args);
      connections.startAhead();
      await new Promise((resolve) => setTimeout(resolve, 0));
      return ticket;
    },
  });
  let early: (EarlyTicketController & { vmId: string }) | null = null;
  return {
    requestTicketNow(vmId) {
      early = { vmId, ...requestFirstTicketNow(controllerFor(vmId, startingOnTicket(viewing()))) };
    },
    address: window.location.href,
    webConsoleOrigin: WEB_CONSOLE_ORIGIN,
    createController: (vmId) => (early !== null && early.vmId === vmId ? early.controller : controllerFor(vmId)),
    openLiveView: (ticket, handlers, isCancelled, options) =>
      openLiveView(ticket, handlers, isCancelled, options, { transport: hub() }),
    changeQuality: (sessionId, mode) => viewing().changeQuality(sessionId, mode),
    nextMediaState,
    computeDisplayStatistics,
    stallTest,
    // The list waits for the first ticket, so that it does not hold the ticket up.
    loadWorkstations: async () => {
      await early?.settled;
      return loadFleet(apiClient);
    },
    isInsideHost,
    hasWebRtc: () => typeof RTCPeerConnection === 'function',
    setTitle: (title) => {
      document.title = title;
    },
    navigate: (address) => window.location.assign(address),
    closeWindow: () => window.close(),
    openWindow: (address, target, features) => {
      window.open(address, target, features);
    },
    tabChannel: (name) => (typeof BroadcastChannel === 'function' ? new BroadcastChannel(name) : null),
    fullScreen: {
      isActive: () => document.fullscreenElement !== null && document.fullscreenElement !== undefined,
      enter: () => document.documentElement.requestFullscreen(),
      exit: () => document.exitFullscreen(),
      onChange(listener) {
        document.addEventListener('fullscreenchange', listener);
        return () => document.removeEventListener('fullscreenchange', listener);
      },
    },
    now: () => Date.now(),
    random: () => Math.random(),
  };
}
