// The one request function for the console. Dependencies (origin, fetch, the
// cross-window lock manager) are injected so tests drive it with fakes.
import { API_ORIGIN } from './config';
import { createObservableStore } from './observable-store';

export const CLIENT_HEADER = 'X-VarnelTeam-Client';
export const CLIENT_NAME = 'admin-web (web)';
export const REFRESH_PATH = '/api/auth/refresh';
export const REFRESH_LOCK_NAME = 'varnelpro-refresh-token';

export type FetchFunction = (input: string, init?: RequestInit) => Promise<Response>;

/** The part of the Web Locks API the refresh needs. */
export interface LockManagerLike {
  request<T>(name: string, callback: () => Promise<T>): Promise<T>;
}

export interface ApiClientDeps {
  origin: string;
  fetch: FetchFunction;
  /** Named locks shared by the application's windows, when the page has them. */
  locks?: () => LockManagerLike | null | undefined;
}

export type TokenListener = () => void;

export interface ApiClient {
  readonly origin: string;
  /** Sends a request; resolves with the response whatever its status. */
  request(path: string, options?: RequestInit, allowRefresh?: boolean): Promise<Response>;
  getAccessToken(): string | null;
  setAccessToken(token: string | null): void;
  /** Observes the access token (for views that show the role). */
  subscribe(listener: TokenListener): () => void;
  setUnauthorizedHandler(handler: (() => void) | null): void;
  /** Single-flight refresh: yes when a new access token is held. */
  refreshAccessToken(): Promise<boolean>;
}

function hasBody(body: BodyInit | null | undefined): boolean {
  return body !== undefined && body !== null;
}

function isMultipart(body: BodyInit | null | undefined): boolean {
  return typeof FormData !== 'undefined' && body instanceof FormData;
}

export function createApiClient(deps: ApiClientDeps): ApiClient {
  const token = createObservableStore<string | null>(null);
  const accessToken = token.getSnapshot;
  let unauthorizedHandler: (() => void) | null = null;
  let refreshInFlight: Promise<boolean> | null = null;
  const setAccessToken = token.set;

  const sendRefresh = async (): Promise<boolean> => {
    const response = await deps.fetch(deps.origin + REFRESH_PATH, {
      method: 'POST',
      headers: { [CLIENT_HEADER]: CLIENT_NAME },
      credentials: 'include',
    });
    if (!response.ok) {
      setAccessToken(null);
      return false;
    }
    let issued: unknown;
    try {
      issued = ((await response.json()) as { accessToken?: unknown } | null)?.accessToken;
    } catch {
      issued = undefined;
    }
    // A 2xx without a usable token is no session at all.
    if (typeof issued !== 'string' || issued === '') {
      setAccessToken(null);
      return false;
    }
    setAccessToken(issued);
    return true;
  };

  // Serialised across windows by the named lock where the page has one. A
  // page whose lock manager refuses (some embedded origins do) refreshes
  // unserialised rather than not at all.
  const refreshUnderLock = async (): Promise<boolean> => {
    let locks: LockManagerLike | null = null;
    try {
      locks = deps.locks?.() ?? null;
    } catch {
      locks = null;
    }
    if (!locks) return sendRefresh();
    let started = false;
    try {
      return await locks.request(REFRESH_LOCK_NAME, () => {
        started = true;
        return sendRefresh();
      });
    } catch (error) {
      if (started) throw error;
      return sendRefresh();
    }
  };

  const refreshAccessToken = (): Promise<boolean> => {
    if (refreshInFlight) return refreshInFlight;
    const started = refreshUnderLock();
    const handle: Promise<boolean> = started.finally(() => {
      if (refreshInFlight === handle) refreshInFlight = null;
    });
    refreshInFlight = handle;
    return handle;
  };

  const send = (path: string, options: RequestInit): Promise<Response> => {
    const headers = new Headers(options.headers);
    headers.set(CLIENT_HEADER, CLIENT_NAME);
    const held = accessToken();
    if (held !== null) headers.set('Authorization', `Bearer ${held}`);
    if (hasBody(options.body) && !isMultipart(options.body) && !headers.has('Content-Type')) {
      headers.set('Content-Type', 'application/json');
    }
    return deps.fetch(deps.origin + path, { ...options, headers, credentials: 'include' });
  };

  const request = async (path: string, options: RequestInit = {}, allowRefresh = true): Promise<Response> => {
    const sentWith = accessToken();
    const response = await send(path, options);
    if (response.status !== 401 || !allowRefresh || path === REFRESH_PATH) return response;
    // A refresh (or a sign-in) finished while this request was out: its token
    // is the answer, and another refresh would only spend the cookie again.
    const now = accessToken();
    if (now !== null && now !== sentWith) return send(path, options);
    if (await refreshAccessToken()) return send(path, options);
    // The token is already cleared, so requests made by the handler go out without one.
    unauthorizedHandler?.();
    return response;
  };

  return {
    origin: deps.origin,
    request,
    getAccessToken: accessToken,
    setAccessToken,
    subscribe: token.subscribe,
    setUnauthorizedHandler(handler) {
      unauthorizedHandler = handler;
    },
    refreshAccessToken,
  };
}

/** The page's client, talking to the build's API origin. */
export const apiClient: ApiClient = createApiClient({
  origin: API_ORIGIN,
  fetch: (input, init) => globalThis.fetch(input, init),
  locks: () => (globalThis.navigator as Navigator | undefined)?.locks ?? null,
});

export function apiRequest(path: string, options?: RequestInit, allowRefresh?: boolean): Promise<Response> {
  return apiClient.request(path, options, allowRefresh);
}

export function getAccessToken(): string | null {
  return apiClient.getAccessToken();
}

export function setAccessToken(token: string | null): void {
  apiClient.setAccessToken(token);
}

export function setUnauthorizedHandler(handler: (() => void) | null): void {
  apiClient.setUnauthorizedHandler(handler);
}

export function refreshAccessToken(): Promise<boolean> {
  return apiClient.refreshAccessToken();
}
