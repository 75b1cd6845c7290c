// One tile's live view: its own viewing session, viewing connection and peer
// connection, from the ticket request to the end. Ending it stops the session
// once ("TileClosed"), unless the service ended it first.
import { nextMediaState, type MediaEvent } from '../viewing/media-state';
import type { ViewingCalls } from '../viewing/viewing-calls';
import type {
  AppliedQuality,
  LiveViewHandle,
  LiveViewHandlers,
  MediaState,
  OpenLiveView,
} from '../viewing/viewing-types';

export interface TileViewingServices {
  calls: Pick<ViewingCalls, 'requestTicket' | 'stop' | 'stopKeepAlive'>;
  openLiveView: OpenLiveView;
}

export interface TileLiveViewEvents {
  onMedia(state: MediaState): void;
  onApplied(applied: AppliedQuality | null): void;
  onHandle(handle: LiveViewHandle | null): void;
  onStream(stream: MediaStream): void;
  /** The service ended the session: the tile goes back to "Start viewing". */
  onSessionEnded(): void;
}

export interface TileLiveView {
  /** Ends the live view; a second call does nothing. */
  end(): void;
  /** The page is going away: stop the session with a request that outlives it. */
  endOnUnload(): void;
}

const ignore = (): void => undefined;

export function startTileLiveView(
  vmId: string,
  services: TileViewingServices,
  events: TileLiveViewEvents,
): TileLiveView {
  let media: MediaState = 'idle';
  let ended = false;
  let sessionId: string | null = null;
  let handle: LiveViewHandle | null = null;

  const move = (event: MediaEvent) => {
    if (ended) return;
    const next = nextMediaState(media, event);
    if (next === media) return;
    media = next;
    events.onMedia(media);
  };

  const stopSession = (andThen: () => void) => {
    const id = sessionId;
    sessionId = null;
    if (id === null) {
      andThen();
      return;
    }
    services.calls.stop(id, 'TileClosed').catch(ignore).finally(andThen);
  };

  const handlers: LiveViewHandlers = {
    onStream(stream) {
      // A tile plays no sound: a stream of the workstation's audio alone has nothing to show.
      if (ended || stream.getVideoTracks().length === 0) return;
      events.onStream(stream);
      move('stream');
    },
    onConnectionLost: () => move('connectionLost'),
    onReconnectFailed: () => move('reconnectFailed'),
    onSessionEnded() {
      if (ended) return;
      // The service has ended it: nothing is left to stop.
      sessionId = null;
      move('sessionEnded');
      events.onSessionEnded();
    },
  };

  move('wanted');
  services.calls.requestTicket(vmId, null, null, 'tile').then(
    (ticket) => {
      sessionId = ticket.viewingSessionId;
      if (ended) {
        // Asked for before the tile went away: the session it opened is ended too.
        stopSession(ignore);
        return;
      }
      events.onApplied(ticket.appliedQuality ?? null);
      // A tile only looks: no sound is received and no input channel is opened.
      const viewOnly = { ...ticket, audioPermitted: false, remoteControlPermitted: false };
      services
        .openLiveView(viewOnly, handlers, () => ended, {})
        .then(
          (opened) => {
            if (opened === null) return;
            if (ended) {
              opened.pc.close();
              opened.signaling.stop().catch(ignore);
              return;
            }
            handle = opened;
            events.onHandle(opened);
          },
          () => move('negotiationFailed'),
        );
    },
    () => move('negotiationFailed'),
  );

  return {
    end() {
      if (ended) return;
      ended = true;
      const closing = handle;
      handle = null;
      closing?.pc.close();
      stopSession(() => {
        closing?.signaling.stop().catch(ignore);
      });
      if (media !== 'idle') {
        media = 'idle';
        events.onMedia('idle');
      }
      events.onApplied(null);
      events.onHandle(null);
    },
    endOnUnload() {
      const id = sessionId;
      if (id === null) return;
      sessionId = null;
      services.calls.stopKeepAlive(id, 'TileClosed');
    },
  };
}
