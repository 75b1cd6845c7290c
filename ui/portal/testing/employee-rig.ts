// The employee session over a recording fetch and an in-memory session store, for the portal's
// tests: what went out is in `calls`, what is stored is in `map`.
import { memoryStore } from '../../core/testing/memory-store';
import { routedFetch, type Route } from '../../core/testing/fake-fetch';
import type { EmployeeProfile } from '../employee-session/employee-profile';
import { createEmployeeSession } from '../employee-session/employee-session';

export function employeeRig(routes: Record<string, Route | Route[]>, initial: Record<string, string> = {}) {
  const { fetch, calls } = routedFetch(routes);
  const mem = memoryStore(initial);
  const session = createEmployeeSession({ origin: 'http://service.test', fetch, store: mem.guarded });
  return { session, calls, map: mem.values, paths: () => calls.map((c) => `${c.method} ${c.path}`) };
}

/** An active employee's profile as the service answers it. */
export const activeProfile: EmployeeProfile = {
  displayName: 'Nia Holt',
  email: 'nia@x.test',
  jobTitle: 'Designer',
  phone: null,
  avatarUrl: null,
  status: 'Active',
  mustChangePassword: false,
  audioConsentGrantedUtc: null,
  remoteControlConsentGrantedUtc: null,
  microphoneConsentGrantedUtc: null,
};
