// Service calls for tab permissions and capabilities, one wrapper per call.
import { apiClient, type ApiClient } from './api-client';
import { readErrorText, toApiError } from './api-error';
import type { TabPermission } from './permissions';

export const OWN_ACCESS_FAILED = 'Failed to load your access.';
export const ACCESS_FAILED = 'Failed to load access.';
export const ACCESS_UPDATE_FAILED = 'Failed to update access.';
export const OWN_CAPABILITIES_FAILED = 'Failed to load your permissions.';
export const CAPABILITIES_FAILED = "Failed to load this administrator's data permissions.";
export const CAPABILITIES_SAVE_FAILED = 'Failed to save data permissions.';

function asTabPermissions(value: unknown): TabPermission[] {
  if (!Array.isArray(value)) return [];
  return (value as unknown[]).flatMap((item) => {
    if (item === null || typeof item !== 'object') return [];
    const { tab, level } = item as Record<string, unknown>;
    return typeof tab === 'string' && typeof level === 'string' ? [{ tab, level }] : [];
  });
}

function asCapabilities(value: unknown): string[] {
  const list = (value as { capabilities?: unknown } | null)?.capabilities;
  return Array.isArray(list) ? (list as unknown[]).filter((id): id is string => typeof id === 'string') : [];
}

const json = (body: unknown): RequestInit => ({ method: 'PUT', body: JSON.stringify(body) });

export async function fetchOwnTabPermissions(client: ApiClient = apiClient, signal?: AbortSignal): Promise<TabPermission[]> {
  const response = await client.request('/api/tab-permissions/me', signal ? { signal } : {});
  if (!response.ok) throw new Error(await readErrorText(response, OWN_ACCESS_FAILED));
  return asTabPermissions(await response.json());
}

export async function fetchTabPermissions(administratorId: string, client: ApiClient = apiClient): Promise<TabPermission[]> {
  const response = await client.request(`/api/tab-permissions/administrator/${encodeURIComponent(administratorId)}`);
  if (!response.ok) throw new Error(await readErrorText(response, ACCESS_FAILED));
  return asTabPermissions(await response.json());
}

export async function setTabPermission(
  administratorId: string,
  permission: TabPermission,
  client: ApiClient = apiClient,
): Promise<void> {
  const response = await client.request(
    `/api/tab-permissions/administrator/${encodeURIComponent(administratorId)}`,
    json({ tab: permission.tab, level: permission.level }),
  );
  if (!response.ok) throw new Error(await readErrorText(response, ACCESS_UPDATE_FAILED));
}

export async function fetchOwnCapabilities(client: ApiClient = apiClient): Promise<string[]> {
  const response = await client.request('/api/administrators/me/capabilities');
  if (!response.ok) throw await toApiError(response, OWN_CAPABILITIES_FAILED);
  return asCapabilities(await response.json());
}

export async function fetchCapabilities(administratorId: string, client: ApiClient = apiClient): Promise<string[]> {
  const response = await client.request(`/api/administrators/${encodeURIComponent(administratorId)}/capabilities`);
  if (!response.ok) throw await toApiError(response, CAPABILITIES_FAILED);
  return asCapabilities(await response.json());
}

export async function replaceCapabilities(
  administratorId: string,
  capabilities: readonly string[],
  client: ApiClient = apiClient,
): Promise<string[]> {
  const response = await client.request(
    `/api/administrators/${encodeURIComponent(administratorId)}/capabilities`,
    json({ capabilities }),
  );
  if (!response.ok) throw await toApiError(response, CAPABILITIES_SAVE_FAILED);
  return asCapabilities(await response.json());
}
