// The administrator's session: sign-in (with the shared form's fall-through to
// the employee sign-in), single sign-on, restore, sign-out and token claims.
import { CLIENT_HEADER, CLIENT_NAME, type ApiClient, type FetchFunction } from './api-client';
import { ApiError, isApiError, readErrorText, toApiError } from './api-error';
import { clearHadSession, hasHadSession, markHadSession, type GuardedStore } from './storage';
import { roleFromToken, subjectFromToken } from './token-claims';
import { createObservableStore } from './observable-store';
import { callForJson } from './request/service-call';

export const TOO_MANY_ATTEMPTS = 'Too many attempts. Please wait a minute and try again.';
export const INVALID_CREDENTIALS = 'Invalid email or password.';
export const WRONG_CODE = 'That code is not correct.';
export const SSO_START_FAILED = 'Could not start single sign-on.';
export const SSO_SESSION_FAILED =
  'Single sign-on completed but the session could not be established. Please try again.';
export const SSO_DID_NOT_COMPLETE = 'Single sign-on did not complete. Please try again or use your password.';
export const SESSION_EXPIRED_NOTICE = 'Your session expired — please sign in again.';
export const OWN_ACCOUNT_FAILED = 'Failed to load your account.';
export const RESET_LINK_SENT = 'If that address belongs to an employee account, a reset link is on its way.';

export const REMEMBERED_EMAIL_KEY = 'vt-remembered-email';

/** An administrator as the service describes one. */
export interface AdministratorRecord {
  id?: string;
  displayName: string;
  email: string;
  role: string;
  avatarUrl: string | null;
  lastLoginUtc: string | null;
  status: string;
  createdUtc: string;
}

export interface SsoConnection {
  id: string;
  displayName: string;
}

export type AdminSignInResult = 'mfa-required' | 'signed-in';
export type SharedFormResult = 'mfa-required' | 'admin' | 'employee';
export type RestoreResult = { signedIn: true; account: AdministratorRecord } | { signedIn: false };
export type SsoReturnOutcome = { kind: 'none' } | { kind: 'signed-in' } | { kind: 'failed'; message: string };

/** The employee sign-in the shared form falls through to; the portal provides it. */
export interface EmployeeSignIn {
  signIn(email: string, password: string): Promise<unknown>;
}

export interface AdminSessionDeps {
  client: ApiClient;
  /** For the requests that do not go through the client (sign-in, single sign-on). */
  fetch: FetchFunction;
  preferences: GuardedStore;
  employee: EmployeeSignIn;
}

export interface AdminSession {
  signInAdministrator(email: string, password: string, code: string | null): Promise<AdminSignInResult>;
  signInFromSharedForm(email: string, password: string, code: string | null): Promise<SharedFormResult>;
  signOut(): Promise<void>;
  restoreSession(): Promise<RestoreResult>;
  loadOwnAccount(signal?: AbortSignal): Promise<AdministratorRecord>;
  loadSsoConnections(signal?: AbortSignal): Promise<SsoConnection[]>;
  startSso(connectionId: string): Promise<string>;
  completeSsoReturn(result: SsoResult): Promise<SsoReturnOutcome>;
  currentRole(): string | null;
  currentSubject(): string | null;
  readRememberedEmail(): string;
  applyRememberMe(remember: boolean, email: string): void;
}

export type SsoResult = 'success' | 'error' | null;

/** Reads the `sso` result that the service appends after the provider. */
export function readSsoResult(href: string): SsoResult {
  let value: string | null;
  try {
    value = new URL(href).searchParams.get('sso');
  } catch {
    return null;
  }
  return value === 'success' || value === 'error' ? value : null;
}

/** The same address without `sso`, as a path with query and fragment. */
export function addressWithoutSso(href: string): string {
  const url = new URL(href);
  url.searchParams.delete('sso');
  return url.pathname + url.search + url.hash;
}

function isWebAddress(text: string): boolean {
  try {
    const url = new URL(text);
    return url.protocol === 'https:' || url.protocol === 'http:';
  } catch {
    return false;
  }
}

function asConnections(value: unknown): SsoConnection[] {
  if (!Array.isArray(value)) return [];
  const list: SsoConnection[] = [];
  for (const item of value as unknown[]) {
    if (item === null || typeof item !== 'object') continue;
    const { id, displayName } = item as Record<string, unknown>;
    if (typeof id === 'string' && id !== '' && typeof displayName === 'string') list.push({ id, displayName });
  }
  return list;
}

export function createAdminSession(deps: AdminSessionDeps): AdminSession {
  const { client } = deps;
  const origin = client.origin;

  const signInAdministrator = async (
    email: string,
    password: string,
    code: string | null,
  ): Promise<AdminSignInResult> => {
    const response = await deps.fetch(origin + '/api/auth/login', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', [CLIENT_HEADER]: CLIENT_NAME },
      body: JSON.stringify({ email, password, totpCode: code === null || code === '' ? null : code }),
      credentials: 'include',
    });
    if (!response.ok) {
      throw await toApiError(response, response.status === 429 ? TOO_MANY_ATTEMPTS : INVALID_CREDENTIALS);
    }
    let body: { mfaRequired?: unknown; accessToken?: unknown } | null;
    try {
      body = (await response.json()) as typeof body;
    } catch {
      body = null;
    }
    if (body?.mfaRequired === true) return 'mfa-required';
    const token = body?.accessToken;
    // A success without a token is not a session; never report it as one.
    if (typeof token !== 'string' || token === '') throw new ApiError(INVALID_CREDENTIALS, response.status);
    client.setAccessToken(token);
    markHadSession(deps.preferences);
    sessionExpired.clear();
    return 'signed-in';
  };

  const signInFromSharedForm = async (
    email: string,
    password: string,
    code: string | null,
  ): Promise<SharedFormResult> => {
    try {
      return (await signInAdministrator(email, password, code)) === 'mfa-required' ? 'mfa-required' : 'admin';
    } catch (error) {
      // Too many attempts, or a disabled administrator: the employee sign-in would hide why.
      if (isApiError(error) && (error.status === 429 || error.status === 403)) throw error;
    }
    await deps.employee.signIn(email, password);
    return 'employee';
  };

  const signOut = async (): Promise<void> => {
    // A transport failure leaves the session as it was (the error propagates).
    await client.request('/api/auth/logout', { method: 'POST' });
    client.setAccessToken(null);
    clearHadSession(deps.preferences);
  };

  const loadOwnAccount = async (signal?: AbortSignal): Promise<AdministratorRecord> => {
    return (await callForJson(client, '/api/administrators/me', OWN_ACCOUNT_FAILED, { signal })) as AdministratorRecord;
  };

  const restoreSession = async (): Promise<RestoreResult> => {
    if (!hasHadSession(deps.preferences)) return { signedIn: false };
    try {
      return { signedIn: true, account: await loadOwnAccount() };
    } catch {
      clearHadSession(deps.preferences);
      return { signedIn: false };
    }
  };

  const loadSsoConnections = async (signal?: AbortSignal): Promise<SsoConnection[]> => {
    try {
      const response = await deps.fetch(origin + '/api/auth/sso/connections', {
        credentials: 'include',
        ...(signal ? { signal } : {}),
      });
      if (!response.ok) return [];
      return asConnections(await response.json());
    } catch {
      return [];
    }
  };

  const startSso = async (connectionId: string): Promise<string> => {
    const response = await deps.fetch(`${origin}/api/auth/sso/${encodeURIComponent(connectionId)}/start`, {
      credentials: 'include',
    });
    if (!response.ok) throw new Error(await readErrorText(response, SSO_START_FAILED));
    let url: unknown;
    try {
      url = ((await response.json()) as { authorizeUrl?: unknown } | null)?.authorizeUrl;
    } catch {
      url = undefined;
    }
    // Only web addresses are followed: the window must never run a script address.
    if (typeof url !== 'string' || !isWebAddress(url)) throw new Error(SSO_START_FAILED);
    return url;
  };

  const completeSsoReturn = async (result: SsoResult): Promise<SsoReturnOutcome> => {
    if (result === 'error') return { kind: 'failed', message: SSO_DID_NOT_COMPLETE };
    if (result !== 'success') return { kind: 'none' };
    let refreshed = false;
    try {
      refreshed = await client.refreshAccessToken();
    } catch {
      refreshed = false;
    }
    if (!refreshed) return { kind: 'failed', message: SSO_SESSION_FAILED };
    markHadSession(deps.preferences);
    sessionExpired.clear();
    return { kind: 'signed-in' };
  };

  return {
    signInAdministrator,
    signInFromSharedForm,
    signOut,
    restoreSession,
    loadOwnAccount,
    loadSsoConnections,
    startSso,
    completeSsoReturn,
    currentRole: () => roleFromToken(client.getAccessToken()),
    currentSubject: () => subjectFromToken(client.getAccessToken()),
    readRememberedEmail: () => deps.preferences.read(REMEMBERED_EMAIL_KEY) ?? '',
    applyRememberMe(remember, email) {
      if (remember) deps.preferences.write(REMEMBERED_EMAIL_KEY, email.trim());
      else deps.preferences.remove(REMEMBERED_EMAIL_KEY);
    },
  };
}

/** The "session expired" mark: set by the unauthorised handler, cleared by signing in. */
export function createFlag() {
  const flag = createObservableStore(false);
  return {
    mark: () => flag.set(true),
    clear: () => flag.set(false),
    getSnapshot: flag.getSnapshot,
    subscribe: flag.subscribe,
  };
}

export const sessionExpired = createFlag();

/**
 * Handles the return from single sign-on: reads `sso`, finishes the session
 * and removes the parameter by replacing the current history entry.
 */
export async function handleSsoReturn(
  session: AdminSession,
  location: { href: string },
  history: { replaceState(data: unknown, unused: string, url: string): void },
): Promise<SsoReturnOutcome> {
  const result = readSsoResult(location.href);
  if (result === null) return { kind: 'none' };
  const outcome = await session.completeSsoReturn(result);
  history.replaceState(null, '', addressWithoutSso(location.href));
  return outcome;
}
