// Website filter values for the tests of this folder.
import type { FilterFields, WebFilterPolicy } from './api';

export function filterFields(overrides: Partial<FilterFields> = {}): FilterFields {
  return {
    blockedDomains: [],
    allowedDomains: [],
    approvedGitHubOrganizations: [],
    enforcementMode: 'Audit',
    blockedApplications: [],
    lockdownBlockedApplications: [],
    lockdownAllowedApplications: [],
    lockdownDisableFirmwareBoot: false,
    ...overrides,
  };
}

export function filterPolicy(overrides: Partial<WebFilterPolicy> = {}): WebFilterPolicy {
  return {
    ...filterFields(),
    gitHubOrgTokenConfigured: false,
    gitHubOrgTokenUpdatedUtc: null,
    version: 0,
    ...overrides,
  };
}
