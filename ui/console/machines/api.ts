// The service calls of the Virtual Machines page and its details drawer. Each
// wrapper raises the service's message, else its own fixed failure text.
import { apiClient } from '../../core/api-client';
import { member, records, text, textOrNone } from '../../core/request/fields';
import { callForJson, callService, type RequestClient } from '../../core/request/service-call';
import { fetchPresence as fetchVmPresence, type Presence } from '../../live/viewing/presence-call';

export { PRESENCE_FAILED, type Presence } from '../../live/viewing/presence-call';

export const DISCONNECT_FAILED = 'Failed to disconnect the machine.';
export const DELETE_FAILED = 'Failed to delete the machine.';
export const PASSWORD_LOAD_FAILED = 'Failed to load the uninstall password.';
export const PASSWORD_UPDATE_FAILED = 'Failed to update the uninstall password.';
export const TOKEN_FAILED = 'Failed to generate enrollment token.';
export const CERTIFICATES_FAILED = 'Failed to load certificates.';
export const ISSUE_FAILED = 'Failed to issue certificate.';
export const REVOKE_FAILED = 'Failed to revoke certificate.';
export const AUDIT_FAILED = 'Failed to load audit events.';

export type Client = RequestClient;

export interface Certificate {
  id: string;
  thumbprint: string;
  status: string;
  issuedUtc: string;
  expiresUtc: string;
}

/** The answer of the issue call: shown once, never fetched again. */
export interface IssuedCertificate {
  pfxBase64: string;
  exportPassword: string;
}

export interface EnrollmentToken {
  token: string;
  expiresUtc: string | null;
}

export interface AuditEvent {
  id: string;
  eventType: string;
  result: string;
  sourceAddress: string | null;
  utcTimestamp: string;
}

const vmPath = (vmId: string, rest = ''): string => `/api/vms/${encodeURIComponent(vmId)}${rest}`;

export async function disconnectMachine(vmId: string, client: Client = apiClient): Promise<void> {
  await callService(client, vmPath(vmId, '/disconnect'), DISCONNECT_FAILED, { method: 'POST' });
}

export async function deleteMachine(vmId: string, client: Client = apiClient): Promise<void> {
  await callService(client, vmPath(vmId), DELETE_FAILED, { method: 'DELETE' });
}

/** The password, or null when none is set. */
export async function fetchUninstallPassword(vmId: string, client: Client = apiClient): Promise<string | null> {
  const body = await callForJson(client, vmPath(vmId, '/uninstall-password'), PASSWORD_LOAD_FAILED);
  return textOrNone(member(body, 'uninstallPassword'));
}

/** Sets the password, or clears it with null. */
export async function setUninstallPassword(
  vmId: string,
  password: string | null,
  client: Client = apiClient,
): Promise<void> {
  await callService(client, vmPath(vmId, '/uninstall-password'), PASSWORD_UPDATE_FAILED, {
    method: 'PUT',
    body: JSON.stringify({ password }),
  });
}

export async function generateEnrollmentToken(vmId: string, client: Client = apiClient): Promise<EnrollmentToken> {
  const reply = await callService(client, vmPath(vmId, '/enrollment-tokens'), TOKEN_FAILED, { method: 'POST' });
  const body = await reply.json();
  const token = text(member(body, 'token'));
  if (token === '') reply.fail();
  return { token, expiresUtc: textOrNone(member(body, 'expiresUtc')) };
}

export async function fetchCertificates(
  vmId: string,
  client: Client = apiClient,
  signal?: AbortSignal,
): Promise<Certificate[]> {
  const body = await callForJson(client, vmPath(vmId, '/certificates'), CERTIFICATES_FAILED, { signal });
  // A plain list, or a list under `items`.
  const list = Array.isArray(body) ? body : member(body, 'items');
  return records(list).map((item) => ({
    id: text(item.id),
    thumbprint: text(item.thumbprint),
    status: text(item.status),
    issuedUtc: text(item.issuedUtc),
    expiresUtc: text(item.expiresUtc),
  }));
}

export async function issueCertificate(vmId: string, client: Client = apiClient): Promise<IssuedCertificate> {
  const reply = await callService(client, vmPath(vmId, '/certificates'), ISSUE_FAILED, { method: 'POST' });
  const body = await reply.json();
  const pfxBase64 = text(member(body, 'pfxBase64'));
  const exportPassword = text(member(body, 'exportPassword'));
  if (pfxBase64 === '') reply.fail();
  return { pfxBase64, exportPassword };
}

export async function revokeCertificate(certificateId: string, client: Client = apiClient): Promise<void> {
  await callService(client, `/api/vms/certificates/${encodeURIComponent(certificateId)}/revoke`, REVOKE_FAILED, {
    method: 'POST',
  });
}

export function fetchPresence(vmId: string, client: Client = apiClient, signal?: AbortSignal): Promise<Presence> {
  return fetchVmPresence(client, vmId, signal);
}

export const RECENT_ACTIVITY_SIZE = 10;

export async function fetchRecentActivity(
  vmId: string,
  client: Client = apiClient,
  signal?: AbortSignal,
): Promise<AuditEvent[]> {
  const query = new URLSearchParams({ virtualMachineId: vmId, pageSize: String(RECENT_ACTIVITY_SIZE) });
  const body = await callForJson(client, `/api/audit-events?${query.toString()}`, AUDIT_FAILED, { signal });
  return records(member(body, 'items')).map((item) => ({
    id: text(item.id),
    eventType: text(item.eventType),
    result: text(item.result),
    sourceAddress: textOrNone(item.sourceAddress),
    utcTimestamp: text(item.utcTimestamp),
  }));
}
