// The shell's own service calls: the estate-wide watch lists it polls and the
// loads it makes once per sign-in. Each wrapper has its fixed failure text.
import { records, text, type Fields } from '../../core/request/fields';
import { callForJson, callService, type RequestClient } from '../../core/request/service-call';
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

type Client = RequestClient;

function watchEntry(item: Fields): WatchEntry {
  return { machineId: text(item.virtualMachineId), employeeName: text(item.employeeName) };
}

export async function fetchPosture(client: Client, signal?: AbortSignal): Promise<SecurityPosture> {
  const reply = await callService(client, '/api/security/posture', POSTURE_FAILED, { signal });
  const { enforcedCount, totalCount } = await reply.object();
  if (typeof enforcedCount !== 'number' || typeof totalCount !== 'number') return reply.fail();
  return { enforcedCount, totalCount };
}

/** Machines locked for a tamper violation that is not cleared yet. */
export async function fetchTamperLockouts(client: Client, signal?: AbortSignal): Promise<WatchEntry[]> {
  const body = await callForJson(client, '/api/security-violations?cleared=false', VIOLATIONS_FAILED, { signal });
  return records(body)
    .filter((item) => item.lockoutInEffect === true)
    .map(watchEntry);
}

export async function fetchMaintenanceMachines(client: Client, signal?: AbortSignal): Promise<WatchEntry[]> {
  const body = await callForJson(client, '/api/monitoring-policies/maintenance', MAINTENANCE_FAILED, { signal });
  return records(body).map(watchEntry);
}

export async function fetchPendingInstalls(client: Client, signal?: AbortSignal): Promise<PendingInstall[]> {
  const body = await callForJson(client, '/api/install-requests/pending', INSTALLS_FAILED, { signal });
  return records(body).map((item) => ({ ...watchEntry(item), processName: text(item.processName) }));
}

export async function fetchPendingTransfers(client: Client, signal?: AbortSignal): Promise<PendingTransfer[]> {
  const body = await callForJson(client, '/api/file-transfer-requests/pending', TRANSFERS_FAILED, { signal });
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
