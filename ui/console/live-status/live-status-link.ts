// The live status link: the status connection's life as the console shows it.
// One status connection per signed-in console; a connection that finishes
// starting after it was abandoned is stopped and never used.
import type { HubChannel } from '../../core/hub/hub-transport';
import type { StatusHandlers } from './status-connection';
import { createObservableStore } from '../../core/observable-store';

export type LiveStatus = 'connecting' | 'live' | 'reconnecting' | 'down';

export interface LiveStatusLinkDeps {
  /** Subscribes the handlers and starts a status connection. */
  open(handlers: StatusHandlers): Promise<HubChannel>;
  handlers: StatusHandlers;
  /** Reloads the whole workstation list (after a reconnection, and on "Reconnect"). */
  reloadMachines(): void;
  /** Reloads the break summary (after a reconnection). */
  refreshBreaks(): void;
}

export interface LiveStatusLink {
  subscribe(listener: () => void): () => void;
  getSnapshot(): LiveStatus;
  /** Signed in: opens the status connection. */
  start(): void;
  /** Signed out or the frame went away: stops the connection. */
  stop(): void;
  /** The banner's "Reconnect": a new connection, and the list reloaded at once. */
  reconnect(): void;
}

function stopQuietly(connection: HubChannel): void {
  connection.stop().catch(() => undefined);
}

export function createLiveStatusLink(deps: LiveStatusLinkDeps): LiveStatusLink {
  const status = createObservableStore<LiveStatus>('connecting');
  const set = status.set;
  let current: HubChannel | null = null;
  // Each opening gets a number; anything from an older one is ignored.
  let attempt = 0;
  const drop = () => {
    attempt++;
    const old = current;
    current = null;
    if (old) stopQuietly(old);
  };

  const open = () => {
    drop();
    const mine = attempt;
    set('connecting');
    let opening: Promise<HubChannel>;
    try {
      opening = deps.open(deps.handlers);
    } catch (error) {
      opening = Promise.reject(error);
    }
    opening.then(
      (connection) => {
        if (mine !== attempt) {
          stopQuietly(connection);
          return;
        }
        current = connection;
        const mineNow = () => mine === attempt && current === connection;
        connection.onReconnecting(() => {
          if (mineNow()) set('reconnecting');
        });
        connection.onReconnected(() => {
          if (!mineNow()) return;
          set('live');
          deps.reloadMachines();
          deps.refreshBreaks();
        });
        connection.onClosed(() => {
          if (mineNow()) set('down');
        });
        set('live');
      },
      () => {
        if (mine === attempt) set('down');
      },
    );
  };

  return {
    subscribe: status.subscribe,
    getSnapshot: status.getSnapshot,
    start: open,
    stop() {
      drop();
      set('connecting');
    },
    reconnect() {
      open();
      deps.reloadMachines();
    },
  };
}
