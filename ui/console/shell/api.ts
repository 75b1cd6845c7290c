// The shell's own service calls: the estate-wide watch lists it polls and the
// loads it makes once per sign-in. Each wrapper has its fixed failure text.
import type { ApiClient } from '../../core/api-client';
import { readErrorText } from '../../core/api-error';
import type { PendingInstall, PendingTransfer, WatchEntry } from './notifications';

export const POSTURE_FAILED = 'Failed to load the security posture.';
export const VIOLATIONS_FAILED = 'Failed to load security violations.';
export const MAINTENANCE_FAILED = 'Failed to load maintenance-mode machines.';
export const INSTALLS_FAILED = 'Could not load the installs waiting for approval.';
export const TRANSFERS_FAILED = 'Could not load the files waiting for approval.';

export interface SecurityPosture {
  enforcedCount: number;
  totalCount: number;
}

type Client = Pick<ApiClient, 'request'>;

async function getJson(client: Client, path: string, failure: string, signal?: AbortSignal): Promise<unknown> {
  const response = await client.request(path, signal ? { signal } : {});
  if (!response.ok) throw new Error(await readErrorText(response, failure));
  try {
    return (await response.json()) as unknown;
  } catch {
    throw new Error(failure);
  }
}

function records(value: unknown): Record<string, unknown>[] {
  if (!Array.isArray(value)) return [];
  return value.filter((item): item is Record<string, unknown> => item !== null && typeof item === 'object');
}

const text = (value: unknown): string => (typeof value === 'string' ? value : '');

function watchEntry(item: Record<string, unknown>): WatchEntry {
  return { machineId: text(item.virtualMachineId), employeeName: text(item.employeeName) };
}

export async function fetchPosture(client: Client, signal?: AbortSignal): Promise<SecurityPosture> {
  const body = await getJson(client, '/api/security/posture', POSTURE_FAILED, signal);
  const { enforcedCount, totalCount } = (body ?? {}) as Record<string, unknown>;
  if (typeof enforcedCount !== 'number' || typeof totalCount !== 'number') throw new Error(POSTURE_FAILED);
  return { enforcedCount, totalCount };
}

/** Machines locked for a tamper violation that is not cleared yet. */
export async function fetchTamperLockouts(client: Client, signal?: AbortSignal): Promise<WatchEntry[]> {
  const body = await getJson(client, '/api/security-violations?cleared=false', VIOLATIONS_FAILED, signal);
  return records(body).filter((item) => item.lockoutInEffect === true).map(watchEntry);
}

export async function fetchMaintenanceMachines(client: Client, signal?: AbortSignal): Promise<WatchEntry[]> {
  const body = await getJson(client, '/api/monitoring-policies/maintenance', MAINTENANCE_FAILED, signal);
  return records(body).map(watchEntry);
}

export async function fetchPendingInstalls(client: Client, signal?: AbortSignal): Promise<PendingInstall[]> {
  const body = await getJson(client, '/api/install-requests/pending', INSTALLS_FAILED, signal);
  return records(body).map((item) => ({ ...watchEntry(item), processName: text(item.processName) }));
}

export async function fetchPendingTransfers(client: Client, signal?: AbortSignal): Promise<PendingTransfer[]> {
  const body = await getJson(client, '/api/file-transfer-requests/pending', TRANSFERS_FAILED, signal);
  return records(body).map((item) => ({
    ...watchEntry(item),
    fileName: text(item.fileName),
    site: text(item.site) || null,
  }));
}

/** Any failure, of the service or of the transport, counts as not enabled. */
export async function fetchVarnelDnsEnabled(client: Client, signal?: AbortSignal): Promise<boolean> {
  try {
    const response = await client.request('/api/varneldns/status', signal ? { signal } : {});
    if (!response.ok) return false;
    const body = (await response.json()) as { enabled?: unknown } | null;
    return body?.enabled === true;
  } catch {
    return false;
  }
}
