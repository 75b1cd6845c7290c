// The one way the console talks to "/hubs/monitor": it opens the status
// connection of a signed-in console and one viewing connection per live view.
// It subscribes named messages, starts, invokes, joins and stops; what the
// messages mean belongs to the connection's owner.
import {
  signalRConnectionFactory,
  type HubConnectionFactory,
  type HubConnectionPort,
  type HubSettings,
} from './hub-connection';

export const JOIN_VIEWING_SESSION = 'JoinViewingSession';
export const REJOIN_VIEWING_SESSION = 'RejoinViewingSession';

/** Server messages by name; each is subscribed before the connection starts. */
export type HubMessages = Readonly<Record<string, (...args: unknown[]) => void>>;

/** A started connection as its owner holds it. */
export interface HubChannel {
  /** Calls a hub method; fails with the server's error text. */
  invoke(method: string, ...args: unknown[]): Promise<unknown>;
  onReconnecting(callback: () => void): void;
  onReconnected(callback: () => void): void;
  /** The reconnection attempts ran out, or the server closed it. */
  onClosed(callback: () => void): void;
  stop(): Promise<void>;
}

/** The viewing session a viewing connection joins, and what it hears of rejoining. */
export interface ViewingJoin {
  sessionId: string;
  ticketToken: string;
  /** After an automatic reconnection the session was joined again. */
  onRejoined?(): void;
  /** After an automatic reconnection the session could not be joined again. */
  onRejoinFailed?(message: string): void;
}

export interface HubTransport {
  /** Subscribes the messages and starts; a failed start fails the opening and is not retried. */
  openStatus(messages: HubMessages): Promise<HubChannel>;
  /**
   * Subscribes the messages, starts, and joins the viewing session; after every
   * automatic reconnection it joins again. A failed start or join fails the
   * opening and stops the connection.
   */
  openViewing(join: ViewingJoin, messages: HubMessages): Promise<HubChannel>;
}

function failureText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

function channelOf(connection: HubConnectionPort): HubChannel {
  return {
    async invoke(method, ...args) {
      try {
        return await connection.invoke(method, ...args);
      } catch (error) {
        throw error instanceof Error ? error : new Error(failureText(error));
      }
    },
    onReconnecting: (callback) => connection.onreconnecting(() => callback()),
    onReconnected: (callback) => connection.onreconnected(() => callback()),
    onClosed: (callback) => connection.onclose(() => callback()),
    stop: () => connection.stop(),
  };
}

async function subscribed(create: HubConnectionFactory, messages: HubMessages): Promise<HubConnectionPort> {
  const connection = await create();
  for (const [name, handler] of Object.entries(messages)) connection.on(name, handler);
  return connection;
}

export function createHubTransport(create: HubConnectionFactory): HubTransport {
  return {
    async openStatus(messages) {
      const connection = await subscribed(create, messages);
      await connection.start();
      return channelOf(connection);
    },
    async openViewing(join, messages) {
      const connection = await subscribed(create, messages);
      const channel = channelOf(connection);
      channel.onReconnected(() => {
        channel.invoke(REJOIN_VIEWING_SESSION, join.sessionId).then(
          () => join.onRejoined?.(),
          (error: unknown) => join.onRejoinFailed?.(failureText(error)),
        );
      });
      try {
        await connection.start();
        await channel.invoke(JOIN_VIEWING_SESSION, join.sessionId, join.ticketToken);
      } catch (error) {
        connection.stop().catch(() => undefined);
        throw error;
      }
      return channel;
    },
  };
}

/** The transport over the SignalR client with the hub's settings. */
export function signalRHubTransport(settings: HubSettings): HubTransport {
  return createHubTransport(signalRConnectionFactory(settings));
}
