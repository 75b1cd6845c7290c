// The service calls of the Virtual Machines page and its details drawer. Each
// wrapper raises the service's message, else its own fixed failure text.
import { apiClient, type ApiClient } from '../../core/api-client';
import { ApiError, readErrorText } from '../../core/api-error';

export const DISCONNECT_FAILED = 'Failed to disconnect the machine.';
export const DELETE_FAILED = 'Failed to delete the machine.';
export const PASSWORD_LOAD_FAILED = 'Failed to load the uninstall password.';
export const PASSWORD_UPDATE_FAILED = 'Failed to update the uninstall password.';
export const TOKEN_FAILED = 'Failed to generate enrollment token.';
export const CERTIFICATES_FAILED = 'Failed to load certificates.';
export const ISSUE_FAILED = 'Failed to issue certificate.';
export const REVOKE_FAILED = 'Failed to revoke certificate.';
export const PRESENCE_FAILED = 'Failed to load VM presence.';
export const AUDIT_FAILED = 'Failed to load audit events.';

export type Client = Pick<ApiClient, 'request'>;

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

export interface Presence {
  notificationState: string;
  activeViewerCount: number;
}

export interface AuditEvent {
  id: string;
  eventType: string;
  result: string;
  sourceAddress: string | null;
  utcTimestamp: string;
}

const text = (value: unknown): string => (typeof value === 'string' ? value : '');
const optionalText = (value: unknown): string | null => (typeof value === 'string' && value !== '' ? value : null);

function records(value: unknown): Record<string, unknown>[] {
  if (!Array.isArray(value)) return [];
  return value.filter((item): item is Record<string, unknown> => item !== null && typeof item === 'object');
}

const vmPath = (vmId: string, rest = ''): string => `/api/vms/${encodeURIComponent(vmId)}${rest}`;

/**
 * Sends the request and hands back a successful response. A refusal raises the
 * service's text with its status; a transport failure raises the fixed text.
 */
async function send(client: Client, path: string, init: RequestInit, failure: string): Promise<Response> {
  let response: Response;
  try {
    response = await client.request(path, init);
  } catch (error) {
    if (error instanceof DOMException && error.name === 'AbortError') throw error;
    throw new ApiError(failure, 0);
  }
  if (!response.ok) throw new ApiError(await readErrorText(response, failure), response.status);
  return response;
}

async function readJson(response: Response, failure: string): Promise<unknown> {
  try {
    return (await response.json()) as unknown;
  } catch {
    throw new ApiError(failure, response.status);
  }
}

function member(body: unknown, name: string): unknown {
  return body !== null && typeof body === 'object' ? (body as Record<string, unknown>)[name] : undefined;
}

export async function disconnectMachine(vmId: string, client: Client = apiClient): Promise<void> {
  await send(client, vmPath(vmId, '/disconnect'), { method: 'POST' }, DISCONNECT_FAILED);
}

export async function deleteMachine(vmId: string, client: Client = apiClient): Promise<void> {
  await send(client, vmPath(vmId), { method: 'DELETE' }, DELETE_FAILED);
}

/** The password, or null when none is set. */
export async function fetchUninstallPassword(vmId: string, client: Client = apiClient): Promise<string | null> {
  const response = await send(client, vmPath(vmId, '/uninstall-password'), {}, PASSWORD_LOAD_FAILED);
  const value = member(await readJson(response, PASSWORD_LOAD_FAILED), 'uninstallPassword');
  return typeof value === 'string' && value !== '' ? value : null;
}

/** Sets the password, or clears it with null. */
export async function setUninstallPassword(vmId: string, password: string | null, client: Client = apiClient): Promise<void> {
  await send(
    client,
    vmPath(vmId, '/uninstall-password'),
    { method: 'PUT', body: JSON.stringify({ password }) },
    PASSWORD_UPDATE_FAILED,
  );
}

export async function generateEnrollmentToken(vmId: string, client: Client = apiClient): Promise<EnrollmentToken> {
  const response = await send(client, vmPath(vmId, '/enrollment-tokens'), { method: 'POST' }, TOKEN_FAILED);
  const body = await readJson(response, TOKEN_FAILED);
  const token = text(member(body, 'token'));
  if (token === '') throw new ApiError(TOKEN_FAILED, response.status);
  return { token, expiresUtc: optionalText(member(body, 'expiresUtc')) };
}

export async function fetchCertificates(vmId: string, client: Client = apiClient, signal?: AbortSignal): Promise<Certificate[]> {
  const response = await send(client, vmPath(vmId, '/certificates'), signal ? { signal } : {}, CERTIFICATES_FAILED);
  const body = await readJson(response, CERTIFICATES_FAILED);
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
  const response = await send(client, vmPath(vmId, '/certificates'), { method: 'POST' }, ISSUE_FAILED);
  const body = await readJson(response, ISSUE_FAILED);
  const pfxBase64 = text(member(body, 'pfxBase64'));
  const exportPassword = text(member(body, 'exportPassword'));
  if (pfxBase64 === '') throw new ApiError(ISSUE_FAILED, response.status);
  return { pfxBase64, exportPassword };
}

export async function revokeCertificate(certificateId: string, client: Client = apiClient): Promise<void> {
  await send(
    client,
    `/api/vms/certificates/${encodeURIComponent(certificateId)}/revoke`,
    { method: 'POST' },
    REVOKE_FAILED,
  );
}

export async function fetchPresence(vmId: string, client: Client = apiClient, signal?: AbortSignal): Promise<Presence> {
  const response = await send(client, vmPath(vmId, '/presence'), signal ? { signal } : {}, PRESENCE_FAILED);
  const body = await readJson(response, PRESENCE_FAILED);
  const count = member(body, 'activeViewerCount');
  return {
    notificationState: text(member(body, 'notificationState')),
    activeViewerCount: typeof count === 'number' && Number.isFinite(count) ? count : 0,
  };
}

export const RECENT_ACTIVITY_SIZE = 10;

export async function fetchRecentActivity(vmId: string, client: Client = apiClient, signal?: AbortSignal): Promise<AuditEvent[]> {
  const query = new URLSearchParams({ virtualMachineId: vmId, pageSize: String(RECENT_ACTIVITY_SIZE) });
  const response = await send(client, `/api/audit-events?${query.toString()}`, signal ? { signal } : {}, AUDIT_FAILED);
  const body = await readJson(response, AUDIT_FAILED);
  return records(member(body, 'items')).map((item) => ({
    id: text(item.id),
    eventType: text(item.eventType),
    result: text(item.result),
    sourceAddress: optionalText(item.sourceAddress),
    utcTimestamp: text(item.utcTimestamp),
  }));
}
