// Service calls for tab permissions and capabilities, one wrapper per call.
import { apiClient, type ApiClient } from './api-client';
import { callForJson, callService } from './request/service-call';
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

const put = (body: unknown): RequestInit => ({ method: 'PUT', body: JSON.stringify(body) });

export async function fetchOwnTabPermissions(
  client: ApiClient = apiClient,
  signal?: AbortSignal,
): Promise<TabPermission[]> {
  return asTabPermissions(await callForJson(client, '/api/tab-permissions/me', OWN_ACCESS_FAILED, { signal }));
}

export async function fetchTabPermissions(
  administratorId: string,
  client: ApiClient = apiClient,
): Promise<TabPermission[]> {
  const path = `/api/tab-permissions/administrator/${encodeURIComponent(administratorId)}`;
  return asTabPermissions(await callForJson(client, path, ACCESS_FAILED));
}

export async function setTabPermission(
  administratorId: string,
  permission: TabPermission,
  client: ApiClient = apiClient,
): Promise<void> {
  await callService(
    client,
    `/api/tab-permissions/administrator/${encodeURIComponent(administratorId)}`,
    ACCESS_UPDATE_FAILED,
    put({ tab: permission.tab, level: permission.level }),
  );
}

export async function fetchOwnCapabilities(client: ApiClient = apiClient): Promise<string[]> {
  return asCapabilities(
    await callForJson(client, '/api/administrators/me/capabilities', OWN_CAPABILITIES_FAILED, { withCode: true }),
  );
}

export async function fetchCapabilities(administratorId: string, client: ApiClient = apiClient): Promise<string[]> {
  const path = `/api/administrators/${encodeURIComponent(administratorId)}/capabilities`;
  return asCapabilities(await callForJson(client, path, CAPABILITIES_FAILED, { withCode: true }));
}

export async function replaceCapabilities(
  administratorId: string,
  capabilities: readonly string[],
  client: ApiClient = apiClient,
): Promise<string[]> {
  const path = `/api/administrators/${encodeURIComponent(administratorId)}/capabilities`;
  return asCapabilities(
    await callForJson(client, path, CAPABILITIES_SAVE_FAILED, { ...put({ capabilities }), withCode: true }),
  );
}
