// The employee session over a recording fetch and an in-memory session store, for the portal's
// tests: what went out is in `calls`, what is stored is in `map`.
import { memoryStore } from '../../core/testing/memory-store';
import { routedFetch, type Route } from '../../core/testing/fake-fetch';
import type { EmployeeProfile } from '../employee-session/employee-profile';
import { createEmployeeSession, EMPLOYEE_TOKEN_KEY } from '../employee-session/employee-session';

export function employeeRig(routes: Record<string, Route | Route[]>, initial: Record<string, string> = {}) {
  const fake = routedFetch(routes);
  const mem = memoryStore(initial);
  const session = createEmployeeSession({ origin: 'http://service.test', fetch: fake.fetch, store: mem.guarded });
  return { ...fake, session, map: mem.values, paths: () => fake.calls.map((c) => `${c.method} ${c.path}`) };
}

/** The session of a signed-in employee: a token is held. */
export function signedInRig(routes: Record<string, Route | Route[]>) {
  return employeeRig(routes, { [EMPLOYEE_TOKEN_KEY]: 'tok' });
}

export function employeeProfile(overrides: Partial<EmployeeProfile> = {}): EmployeeProfile {
  return {
    displayName: 'Ada Byrne',
    email: 'ada@example.test',
    jobTitle: 'Analyst',
    phone: null,
    avatarUrl: null,
    status: 'Active',
    mustChangePassword: false,
    audioConsentGrantedUtc: null,
    remoteControlConsentGrantedUtc: null,
    microphoneConsentGrantedUtc: null,
    ...overrides,
  };
}

/** An active employee's profile as the service answers it. */
export const activeProfile = employeeProfile({ displayName: 'Nia Holt', email: 'nia@x.test', jobTitle: 'Designer' });
