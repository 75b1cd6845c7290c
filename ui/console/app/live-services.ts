import { apiClient } from '../../core/api-client';
import { createAdminSession, sessionExpired } from '../../core/admin-session';
import { DEMO_REQUEST_URL } from '../../core/config';
import { roleLabel } from '../../core/permissions';
import { clearHadSession, hasHadSession, preferences } from '../../core/storage';
import { employeeSession } from '../../portal/employee-session/employee-session';
import { windowAddressBar } from '../shell/navigation';
import type { ShellServices } from '../shell/shell-services';
import { isInsideHost } from '../../core/archive-bridge';
import type { ArchiverSwitch, ConsoleServices } from './console-services';

// Created once per window, on the first signed-in frame.
let shellServices: Promise<ShellServices> | null = null;
function loadShell(): Promise<ShellServices> {
  shellServices ??= import('./live-shell-services').then(({ createLiveShellServices }) => createLiveShellServices());
  return shellServices;
}

// The archiver's code loads once an administrator is signed in; a stop that comes before it has
// loaded still stops it, and a start overtaken by that stop does not run.
function lazyArchiver(): ArchiverSwitch {
  const load = () => import('../../media/archiver/shared-archiver').then(({ mediaArchiver }) => mediaArchiver);
  let wanted = false;
  return {
    async start() {
      wanted = true;
      const archiver = await load();
      if (wanted) await archiver.start();
    },
    stop() {
      wanted = false;
      void load().then((archiver) => archiver.stop());
    },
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
    loadShell,
    address: windowAddressBar(),
    archiver: isInsideHost() ? lazyArchiver() : null,
  };
}
