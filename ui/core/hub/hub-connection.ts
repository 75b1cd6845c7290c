// The hub connection as the console uses it, and the settings every connection
// to "/hubs/monitor" is built with. The SignalR client is imported on first
// use, so faces that never connect never load it.

import type { HttpClient, HttpRequest, HttpResponse } from '@microsoft/signalr';
import { createHubTokenSource, type HubTokenClient, type HubTokenSource } from './hub-token-source';

/** The part of a SignalR hub connection the console relies on. */
export interface HubConnectionPort {
  on(event: string, handler: (...args: unknown[]) => void): void;
  /** Calls a hub method and waits for the server's completion. */
  invoke(method: string, ...args: unknown[]): Promise<unknown>;
  start(): Promise<void>;
  stop(): Promise<void>;
  onreconnecting(callback: (error?: Error) => void): void;
  onreconnected(callback: (connectionId?: string) => void): void;
  onclose(callback: (error?: Error) => void): void;
}

/** Builds a connection that has not started yet. */
export type HubConnectionFactory = () => Promise<HubConnectionPort>;

export const HUB_PATH = '/hubs/monitor';
/** Attempts after a lost connection; when the last one fails the connection closes. */
export const RECONNECT_DELAYS_MS: readonly number[] = [0, 2000, 10000, 30000];
export const SERVER_TIMEOUT_MS = 30_000;
export const KEEP_ALIVE_INTERVAL_MS = 15_000;

export interface HubSettings {
  /** The API origin, without a trailing slash. */
  origin: string;
  /** The API client: its access token, asked at every negotiation, and its one refresh in flight. */
  client: HubTokenClient;
  now?: () => number;
  /** The HTTP client under the token handling; the library's own unless a test gives one. */
  httpClient?: HttpClient;
}

export function hubUrl(origin: string): string {
  return origin.replace(/\/+$/, '') + HUB_PATH;
}

function isNegotiation(request: HttpRequest): boolean {
  try {
    return new URL(request.url ?? '', 'http://origin.invalid').pathname.endsWith('/negotiate');
  } catch {
    return false;
  }
}

function isRefusal(error: unknown): boolean {
  return typeof error === 'object' && error !== null && (error as { statusCode?: unknown }).statusCode === 401;
}

/**
 * Sends one hub request. A negotiation refused with 401 (a token revoked, or
 * expired by the service's clock) is sent once more with a renewed token, so
 * the reconnection attempt is not spent on a token known to be refused.
 */
async function sendRenewingRefusedNegotiation(
  send: (request: HttpRequest) => Promise<HttpResponse>,
  request: HttpRequest,
  tokens: HubTokenSource,
): Promise<HttpResponse> {
  try {
    return await send(request);
  } catch (error) {
    if (!isNegotiation(request) || !isRefusal(error)) throw error;
    const sent = (request.headers?.['Authorization'] ?? '').replace(/^Bearer /, '');
    const renewed = await tokens.renewAfterRefusal(sent);
    if (renewed === null) throw error;
    return send({ ...request, headers: { ...request.headers, Authorization: `Bearer ${renewed}` } });
  }
}

type SignalRModule = typeof import('@microsoft/signalr');
// Kept once loaded: a connection made after that starts within the same task, with no
// wait for the module loader.
let loadedClient: SignalRModule | null = null;

async function hubClient(): Promise<SignalRModule> {
  loadedClient ??= await import('@microsoft/signalr');
  return loadedClient;
}

/** Starts loading the hub client now, for a face that will connect in a moment. */
export function preloadHubClient(): void {
  hubClient().catch(() => undefined);
}

/** The real factory: negotiated transport, JSON protocol, fixed reconnect schedule, no logging. */
export function signalRConnectionFactory(settings: HubSettings): HubConnectionFactory {
  const tokens = createHubTokenSource(settings.client, settings.now);
  return async () => {
    const signalR = loadedClient ?? (await hubClient());
    const inner = settings.httpClient ?? new signalR.DefaultHttpClient(signalR.NullLogger.instance);
    class RenewingHttpClient extends signalR.HttpClient {
      override send(request: HttpRequest): Promise<HttpResponse> {
        return sendRenewingRefusedNegotiation((r) => inner.send(r), request, tokens);
      }
      override getCookieString(url: string): string {
        return inner.getCookieString(url);
      }
    }
    return new signalR.HubConnectionBuilder()
      .withUrl(hubUrl(settings.origin), {
        accessTokenFactory: () => tokens.token(),
        httpClient: new RenewingHttpClient(),
        withCredentials: true,
        skipNegotiation: false,
      })
      .withHubProtocol(new signalR.JsonHubProtocol())
      .withAutomaticReconnect([...RECONNECT_DELAYS_MS])
      .withServerTimeout(SERVER_TIMEOUT_MS)
      .withKeepAliveInterval(KEEP_ALIVE_INTERVAL_MS)
      .configureLogging(signalR.LogLevel.None)
      .build();
  };
}
