// A connection factory whose next connection may start before its owner asks for it:
// the negotiation and the socket are then under way while the owner gets ready (a
// window drawing itself, a peer connection being made). The owner subscribes and
// joins as usual; a hub sends nothing of a session before it is joined.
import type { HubConnectionFactory, HubConnectionPort } from './hub-connection';

export interface StartingAheadFactory {
  /** The factory for the connection's owner: its first connection is the one started ahead, if any. */
  create: HubConnectionFactory;
  /** Starts the next connection now; once the owner has asked for one, nothing. */
  startAhead(): void;
}

function startedAhead(connection: HubConnectionPort): HubConnectionPort {
  let started: Promise<void> | null = connection.start();
  started.catch(() => undefined);
  return {
    on: (event, handler) => connection.on(event, handler),
    invoke: (method, ...args) => connection.invoke(method, ...args),
    // The owner's start is the one under way; after a failed one, or a second time, it starts anew.
    start() {
      const ahead = started;
      started = null;
      return ahead === null ? connection.start() : ahead.catch(() => connection.start());
    },
    stop: () => connection.stop(),
    onreconnecting: (callback) => connection.onreconnecting(callback),
    onreconnected: (callback) => connection.onreconnected(callback),
    onclose: (callback) => connection.onclose(callback),
  };
}

export function startingAhead(create: HubConnectionFactory): StartingAheadFactory {
  let ahead: Promise<HubConnectionPort> | null = null;
  let asked = false;
  return {
    startAhead() {
      if (asked || ahead !== null) return;
      ahead = create().then(startedAhead);
      ahead.catch(() => undefined);
    },
    create() {
      const taken = asked ? null : ahead;
      asked = true;
      ahead = null;
      return taken ?? create();
    },
  };
}
