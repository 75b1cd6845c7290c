// A tile's presence: asked at once and every five seconds while its machine is
// connected; a failure keeps the last answer and flags the service unreachable.
import { useEffect, useState } from 'react';
import {
  NO_PRESENCE,
  PRESENCE_INTERVAL_MS,
  presenceAnswered,
  presenceFailed,
  type Presence,
  type PresenceState,
} from './tile-presence';

export type PresenceLoader = (vmId: string, signal: AbortSignal) => Promise<Presence>;

export function usePresence(vmId: string, connected: boolean, load: PresenceLoader): PresenceState {
  const [state, setState] = useState<PresenceState>(NO_PRESENCE);
  useEffect(() => {
    if (!connected) {
      setState(NO_PRESENCE);
      return;
    }
    const controller = new AbortController();
    const ask = () => {
      load(vmId, controller.signal).then(
        (presence) => {
          if (!controller.signal.aborted) setState(presenceAnswered(presence));
        },
        () => {
          if (!controller.signal.aborted) setState(presenceFailed);
        },
      );
    };
    ask();
    const timer = setInterval(ask, PRESENCE_INTERVAL_MS);
    return () => {
      controller.abort();
      clearInterval(timer);
    };
  }, [vmId, connected, load]);
  return state;
}
