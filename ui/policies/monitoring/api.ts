// The service calls of monitoring policies. Each wrapper raises an ApiError with
// the service's text, else its own fixed failure text; a stale save (409) is
// reported like any other failure.
import { isFields, textOrNone, type Fields } from '../../core/request/fields';
import { callService, type RequestClient } from '../../core/request/service-call';
import { POLICY_KEYS, type PolicyKey, type PolicyToggles } from './capabilities';

export const GLOBAL_LOAD_FAILED = 'Failed to load monitoring policy.';
export const GLOBAL_SAVE_FAILED = 'Failed to update monitoring policy.';
export const MACHINE_LOAD_FAILED = "Failed to load this VM's policy.";
export const MACHINE_SAVE_FAILED = "Failed to update this VM's policy.";

export interface PolicyRecord {
  toggles: PolicyToggles;
  /** 0 while the built-in defaults were never saved. */
  version: number;
  updatedUtc: string | null;
  /** Set when the record is that machine's own policy. */
  virtualMachineId: string | null;
}

function togglesOf(value: unknown): PolicyToggles | null {
  if (!isFields(value)) return null;
  const toggles = {} as Record<PolicyKey, boolean>;
  for (const key of POLICY_KEYS) {
    const on = value[key];
    if (typeof on !== 'boolean') return null;
    toggles[key] = on;
  }
  return toggles;
}

function recordOf(body: Fields): PolicyRecord | null {
  const toggles = togglesOf(body.toggles);
  const { version } = body;
  if (toggles === null || typeof version !== 'number' || !Number.isInteger(version) || version < 0) return null;
  return {
    toggles,
    version,
    updatedUtc: textOrNone(body.updatedUtc),
    virtualMachineId: textOrNone(body.virtualMachineId),
  };
}

async function policyCall(
  client: RequestClient,
  path: string,
  failure: string,
  init: { signal?: AbortSignal; method?: string; body?: string },
): Promise<PolicyRecord> {
  const reply = await callService(client, path, failure, init);
  return recordOf(await reply.object()) ?? reply.fail();
}

const machinePath = (machineId: string) => `/api/monitoring-policies/vm/${encodeURIComponent(machineId)}`;

export function fetchGlobalPolicy(client: RequestClient, signal?: AbortSignal): Promise<PolicyRecord> {
  return policyCall(client, '/api/monitoring-policies/global', GLOBAL_LOAD_FAILED, { signal });
}

export function saveGlobalPolicy(client: RequestClient, toggles: PolicyToggles): Promise<PolicyRecord> {
  return policyCall(client, '/api/monitoring-policies/global', GLOBAL_SAVE_FAILED, {
    method: 'PUT',
    body: JSON.stringify(toggles),
  });
}

/** The machine's own policy, else the global one. */
export function fetchMachinePolicy(
  client: RequestClient,
  machineId: string,
  signal?: AbortSignal,
): Promise<PolicyRecord> {
  return policyCall(client, `${machinePath(machineId)}/effective`, MACHINE_LOAD_FAILED, { signal });
}

/** `version`: that of the record the edit started from (the global one while the machine follows it). */
export function saveMachinePolicy(
  client: RequestClient,
  machineId: string,
  toggles: PolicyToggles,
  version: number,
): Promise<PolicyRecord> {
  return policyCall(client, machinePath(machineId), MACHINE_SAVE_FAILED, {
    method: 'PUT',
    body: JSON.stringify({ ...toggles, version }),
  });
}
