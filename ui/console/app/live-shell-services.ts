// The stores and connections of the signed-in frame over the page's real client and window:
// loaded with the frame, after sign-in, not with the sign-in screen.
import { apiClient } from '../../core/api-client';
import { archiveBridge, isInsideHost } from '../../core/archive-bridge';
import { signalRHubTransport } from '../../core/hub/hub-transport';
import { fetchOwnTabPermissions } from '../../core/permissions-api';
import { roleFromToken } from '../../core/token-claims';
import { openStreamWindow } from '../../live/stream-window/open-stream-window';
import { mediaArchiver } from '../../media/archiver/shared-archiver';
import { createConsoleHub } from '../live-status/console-hub';
import {
  fetchMaintenanceMachines,
  fetchPendingInstalls,
  fetchPendingTransfers,
  fetchPosture,
  fetchTamperLockouts,
  fetchVarnelDnsEnabled,
} from '../shell/api';
import type { ShellServices } from '../shell/shell-services';
import { createWatchLists } from '../shell/watch-lists';
import { fleetStore } from '../workstations/fleet-store';

const streamWindowOpener = {
  address: () => window.location.href,
  isInsideHost,
  navigate: (address: string) => window.location.assign(address),
  open: (address: string, target: string, features: string) => {
    window.open(address, target, features);
  },
};

export function createLiveShellServices(): ShellServices {
  // One transport for the status connection and, later, the live views' viewing connections.
  const transport = signalRHubTransport({ origin: apiClient.origin, client: apiClient });
  return {
    fleet: fleetStore,
    watch: createWatchLists({
      tamperLockouts: (signal) => fetchTamperLockouts(apiClient, signal),
      maintenance: (signal) => fetchMaintenanceMachines(apiClient, signal),
      pendingInstalls: (signal) => fetchPendingInstalls(apiClient, signal),
      pendingTransfers: (signal) => fetchPendingTransfers(apiClient, signal),
      posture: (signal) => fetchPosture(apiClient, signal),
      tabPermissions: (signal) => fetchOwnTabPermissions(apiClient, signal),
      varnelDnsEnabled: (signal) => fetchVarnelDnsEnabled(apiClient, signal),
    }),
    hub: createConsoleHub({ client: apiClient, fleet: fleetStore, transport }),
    role: {
      subscribe: apiClient.subscribe,
      getSnapshot: () => roleFromToken(apiClient.getAccessToken()),
    },
    media: { archiver: mediaArchiver, host: archiveBridge },
    openLiveView: (machine) => openStreamWindow(machine, streamWindowOpener),
  };
}
