// The hub connection as the console uses it, and the settings every connection
// to "/hubs/monitor" is built with. The SignalR client is imported on first
// use, so faces that never connect never load it.

/** The part of a SignalR hub connection the console relies on. */
export interface HubConnectionPort {
  on(event: string, handler: (...args: unknown[]) => void): void;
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
  /** The administrator's current access token, or null; asked at every (re)connection. */
  accessToken: () => string | null;
}

export function hubUrl(origin: string): string {
  return origin.replace(/\/+$/, '') + HUB_PATH;
}

/** The real factory: negotiated transport, JSON protocol, fixed reconnect schedule, no logging. */
export function signalRConnectionFactory(settings: HubSettings): HubConnectionFactory {
  return async () => {
    const signalR = await import('@microsoft/signalr');
    return new signalR.HubConnectionBuilder()
      .withUrl(hubUrl(settings.origin), {
        accessTokenFactory: () => settings.accessToken() ?? '',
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
