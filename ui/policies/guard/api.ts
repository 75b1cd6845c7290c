// The service calls of website filters, guard statuses, approved GitHub accounts and
// org tokens. Each raises an ApiError with the service's text, else its fixed failure text.
import { isFields, textOrNone, type Fields } from '../../core/request/fields';
import { callService, type RequestClient } from '../../core/request/service-call';
import type { GuardStatus } from './guard-summary';

export const STATUSES_LOAD_FAILED = 'Failed to load guard status.';
export const GLOBAL_FILTER_LOAD_FAILED = 'Failed to load the website filter.';
export const GLOBAL_FILTER_SAVE_FAILED = 'Failed to update the website filter.';
export const TOKEN_SAVE_FAILED = 'Failed to save the GitHub org token.';
export const TOKEN_CLEAR_FAILED = 'Failed to clear the GitHub org token.';

export type EnforcementMode = 'Audit' | 'Enforce';

export interface FilterFields {
  blockedDomains: string[];
  allowedDomains: string[];
  approvedGitHubOrganizations: string[];
  enforcementMode: EnforcementMode;
  blockedApplications: string[];
  lockdownBlockedApplications: string[];
  lockdownAllowedApplications: string[];
  lockdownDisableFirmwareBoot: boolean;
}

export interface WebFilterPolicy extends FilterFields {
  gitHubOrgTokenConfigured: boolean;
  gitHubOrgTokenUpdatedUtc: string | null;
  version: number | null;
}

export const LIST_KEYS = [
  'blockedDomains',
  'allowedDomains',
  'approvedGitHubOrganizations',
  'blockedApplications',
  'lockdownBlockedApplications',
  'lockdownAllowedApplications',
] as const;
export type ListKey = (typeof LIST_KEYS)[number];

function textList(value: unknown): string[] | null {
  return Array.isArray(value) && value.every((v) => typeof v === 'string') ? (value as string[]) : null;
}

function policyOf(body: Fields): WebFilterPolicy | null {
  const lists = {} as Record<ListKey, string[]>;
  for (const key of LIST_KEYS) {
    const list = textList(body[key]);
    if (list === null) return null;
    lists[key] = list;
  }
  const mode = body.enforcementMode;
  if (mode !== 'Audit' && mode !== 'Enforce') return null;
  return {
    ...lists,
    enforcementMode: mode,
    lockdownDisableFirmwareBoot: body.lockdownDisableFirmwareBoot === true,
    gitHubOrgTokenConfigured: body.gitHubOrgTokenConfigured === true,
    gitHubOrgTokenUpdatedUtc: textOrNone(body.gitHubOrgTokenUpdatedUtc),
    version: typeof body.version === 'number' ? body.version : null,
  };
}

async function policyCall(
  client: RequestClient,
  path: string,
  failure: string,
  init: { signal?: AbortSignal; method?: string; body?: string },
): Promise<WebFilterPolicy> {
  const reply = await callService(client, path, failure, init);
  return policyOf(await reply.object()) ?? reply.fail();
}

function statusOf(value: unknown): GuardStatus | null {
  if (!isFields(value) || typeof value.virtualMachineId !== 'string') return null;
  const count = value.approvedGitHubLoginCount;
  return {
    virtualMachineId: value.virtualMachineId,
    isStale: value.isStale === true,
    blockingMechanism: typeof value.blockingMechanism === 'string' ? value.blockingMechanism : 'None',
    blockedDomainCount: typeof value.blockedDomainCount === 'number' ? value.blockedDomainCount : 0,
    enforcementDowngradeReason: textOrNone(value.enforcementDowngradeReason),
    guardLastPlatformResult: typeof value.guardLastPlatformResult === 'string' ? value.guardLastPlatformResult : '',
    guardServiceState: typeof value.guardServiceState === 'string' ? value.guardServiceState : '',
    approvedGitHubLoginCount: typeof count === 'number' ? count : null,
  };
}

export async function fetchGuardStatuses(client: RequestClient, signal?: AbortSignal): Promise<GuardStatus[]> {
  const reply = await callService(client, '/api/guard-status', STATUSES_LOAD_FAILED, { signal });
  const list = await reply.array();
  return list.map((item) => statusOf(item) ?? reply.fail());
}

const GLOBAL_PATH = '/api/web-filter-policies/global';

export function fetchGlobalFilter(client: RequestClient, signal?: AbortSignal): Promise<WebFilterPolicy> {
  return policyCall(client, GLOBAL_PATH, GLOBAL_FILTER_LOAD_FAILED, { signal });
}

export function saveGlobalFilter(client: RequestClient, fields: FilterFields): Promise<WebFilterPolicy> {
  return policyCall(client, GLOBAL_PATH, GLOBAL_FILTER_SAVE_FAILED, { method: 'PUT', body: JSON.stringify(fields) });
}

export function setGlobalToken(client: RequestClient, token: string): Promise<WebFilterPolicy> {
  return policyCall(client, `${GLOBAL_PATH}/github-org-token`, TOKEN_SAVE_FAILED, {
    method: 'PUT',
    body: JSON.stringify({ token }),
  });
}

export function clearGlobalToken(client: RequestClient): Promise<WebFilterPolicy> {
  return policyCall(client, `${GLOBAL_PATH}/github-org-token`, TOKEN_CLEAR_FAILED, { method: 'DELETE' });
}
