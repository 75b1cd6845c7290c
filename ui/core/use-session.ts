// Hooks for views that draw from the session: the role in the access token and
// the session-expired mark. Both follow changes without a reload.
import { useSyncExternalStore } from 'react';
import { apiClient, type ApiClient } from './api-client';
import { sessionExpired } from './admin-session';
import { roleFromToken, subjectFromToken } from './token-claims';

export function useCurrentRole(client: ApiClient = apiClient): string | null {
  return useSyncExternalStore(client.subscribe, () => roleFromToken(client.getAccessToken()));
}

export function useCurrentSubject(client: ApiClient = apiClient): string | null {
  return useSyncExternalStore(client.subscribe, () => subjectFromToken(client.getAccessToken()));
}

export function useSessionExpired(): boolean {
  return useSyncExternalStore(sessionExpired.subscribe, sessionExpired.getSnapshot);
}
