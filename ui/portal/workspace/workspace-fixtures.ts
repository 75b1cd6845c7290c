// Small fixtures for the workspace's view tests: a profile and a session whose
// requests a routed fake answers.
import { memoryStore } from '../../core/testing/memory-store';
import { routedFetch, type Route } from '../../core/testing/fake-fetch';
import type { EmployeeProfile } from '../employee-session/employee-profile';
import { createEmployeeSession, EMPLOYEE_TOKEN_KEY } from '../employee-session/employee-session';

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

export function fakeSession(routes: Record<string, Route | Route[]>) {
  const fake = routedFetch(routes);
  const session = createEmployeeSession({
    origin: 'http://service.test',
    fetch: fake.fetch,
    store: memoryStore({ [EMPLOYEE_TOKEN_KEY]: 'tok' }).guarded,
  });
  return { session, ...fake };
}
