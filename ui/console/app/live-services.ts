import { apiClient } from '../../core/api-client';
import { adminSession, sessionExpired } from '../../core/admin-session';
import { DEMO_REQUEST_URL } from '../../core/config';
import { roleLabel } from '../../core/permissions';
import { clearHadSession, hasHadSession } from '../../core/storage';
import { employeeSession } from '../../portal/employee-session/employee-session';
import type { ConsoleServices } from './console-services';

/** The console's services over the page's real session, client and window. */
export function createLiveConsoleServices(): ConsoleServices {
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
  };
}
