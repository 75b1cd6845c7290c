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

export const MACHINE_FILTER_LOAD_FAILED = "Failed to load this machine's website filter.";
export const MACHINE_FILTER_SAVE_FAILED = "Failed to update this machine's website filter.";
export const ACCOUNTS_LOAD_FAILED = "Failed to load this machine's approved GitHub accounts.";
export const ACCOUNTS_SAVE_FAILED = 'Failed to save the approved GitHub accounts.';

const machineFilterPath = (vmId: string) => `/api/web-filter-policies/vm/${encodeURIComponent(vmId)}`;

export function fetchMachineFilter(
  client: RequestClient,
  vmId: string,
  signal?: AbortSignal,
): Promise<WebFilterPolicy> {
  return policyCall(client, machineFilterPath(vmId), MACHINE_FILTER_LOAD_FAILED, { signal });
}

export function saveMachineFilter(
  client: RequestClient,
  vmId: string,
  fields: FilterFields,
  version: number,
): Promise<WebFilterPolicy> {
  return policyCall(client, machineFilterPath(vmId), MACHINE_FILTER_SAVE_FAILED, {
    method: 'PUT',
    body: JSON.stringify({ ...fields, version }),
  });
}

export function setMachineToken(client: RequestClient, vmId: string, token: string): Promise<WebFilterPolicy> {
  return policyCall(client, `${machineFilterPath(vmId)}/github-org-token`, TOKEN_SAVE_FAILED, {
    method: 'PUT',
    body: JSON.stringify({ token }),
  });
}

export function clearMachineToken(client: RequestClient, vmId: string): Promise<WebFilterPolicy> {
  return policyCall(client, `${machineFilterPath(vmId)}/github-org-token`, TOKEN_CLEAR_FAILED, { method: 'DELETE' });
}

export interface ApprovedAccounts {
  logins: string[];
  version: number;
}

function accountsOf(value: unknown): ApprovedAccounts | null {
  if (!isFields(value)) return null;
  const logins = textList(value.logins);
  return logins !== null && typeof value.version === 'number' ? { logins, version: value.version } : null;
}

export async function fetchApprovedAccounts(
  client: RequestClient,
  vmId: string,
  signal?: AbortSignal,
): Promise<ApprovedAccounts> {
  const reply = await callService(client, `${machineFilterPath(vmId)}/github-accounts`, ACCOUNTS_LOAD_FAILED, {
    signal,
  });
  return accountsOf(await reply.object()) ?? reply.fail();
}

export async function saveApprovedAccounts(
  client: RequestClient,
  vmId: string,
  accounts: ApprovedAccounts,
): Promise<{ accounts: ApprovedAccounts; warnings: string[] }> {
  const reply = await callService(client, `${machineFilterPath(vmId)}/github-accounts`, ACCOUNTS_SAVE_FAILED, {
    method: 'PUT',
    body: JSON.stringify(accounts),
  });
  const body = await reply.object();
  const saved = accountsOf(body.accounts);
  return saved === null ? reply.fail() : { accounts: saved, warnings: textList(body.warnings) ?? [] };
}

/** A machine's guard status; null when it has not reported one (404) or it failed to load. */
export async function fetchGuardStatusOf(client: RequestClient, vmId: string): Promise<GuardStatus | null> {
  try {
    const reply = await callService(
      client,
      `/api/guard-status/${encodeURIComponent(vmId)}`,
      "Failed to load this machine's guard status.",
      {},
    );
    return statusOf(await reply.object());
  } catch {
    return null;
  }
}
