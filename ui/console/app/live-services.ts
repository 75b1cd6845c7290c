import { apiClient } from '../../core/api-client';
import { archiveBridge, isInsideHost } from '../../core/archive-bridge';
import { mediaArchiver } from '../../media/archiver/shared-archiver';
import { createAdminSession, sessionExpired } from '../../core/admin-session';
import { DEMO_REQUEST_URL } from '../../core/config';
import { roleLabel } from '../../core/permissions';
import { clearHadSession, hasHadSession, preferences } from '../../core/storage';
import { employeeSession } from '../../portal/employee-session/employee-session';
import { createConsoleHub } from '../live-status/console-hub';
import { signalRHubTransport } from '../../core/hub/hub-transport';
import { fetchOwnTabPermissions } from '../../core/permissions-api';
import { roleFromToken } from '../../core/token-claims';
import { fleetStore } from '../workstations/fleet-store';
import {
  fetchMaintenanceMachines,
  fetchPendingInstalls,
  fetchPendingTransfers,
  fetchPosture,
  fetchTamperLockouts,
  fetchVarnelDnsEnabled,
} from '../shell/api';
import { windowAddressBar } from '../shell/navigation';
import type { ShellServices } from '../shell/shell-services';
import { createWatchLists } from '../shell/watch-lists';
import type { ConsoleServices } from './console-services';
import { openStreamWindow } from '../../live/stream-window/open-stream-window';

const streamWindowOpener = {
  address: () => window.location.href,
  isInsideHost,
  navigate: (address: string) => window.location.assign(address),
  open: (address: string, target: string, features: string) => {
    window.open(address, target, features);
  },
};

function createLiveShellServices(): ShellServices {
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

/** The console's services over the page's real session, client and window. */
export function createLiveConsoleServices(): ConsoleServices {
  const adminSession = createAdminSession({
    client: apiClient,
    fetch: (input, init) => globalThis.fetch(input, init),
    preferences,
    employee: employeeSession,
  });
  return {
    signIn: {
      signInFromSharedForm: adminSession.signInFromSharedForm,
      requestPasswordReset: (email) => employeeSession.requestPasswordReset(email),
      loadSsoConnections: () => adminSession.loadSsoConnections(),
      startSso: adminSession.startSso,
      completeSsoReturn: adminSession.completeSsoReturn,
      readRememberedEmail: () => adminSession.readRememberedEmail() || null,
      writeRememberedEmail: (email) => adminSession.applyRememberMe(email !== null, email ?? ''),
      currentAddress: () => window.location.href,
      replaceAddress: (address) => window.history.replaceState(window.history.state, '', address),
      navigate: (address) => window.location.assign(address),
      demoRequestUrl: DEMO_REQUEST_URL,
    },
    readHadSession: () => hasHadSession(),
    clearHadSession: () => clearHadSession(),
    loadOwnAccount: () => adminSession.loadOwnAccount(),
    setUnauthorisedHandler: (handler) => apiClient.setUnauthorizedHandler(handler),
    signOut: adminSession.signOut,
    roleLabel,
    sessionExpired,
    shell: createLiveShellServices(),
    address: windowAddressBar(),
    archiver: isInsideHost() ? mediaArchiver : null,
  };
}
