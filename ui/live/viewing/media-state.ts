// The media state of one live view, shared by the live window and the live tiles.
import type { MediaState } from './viewing-types';

export type MediaEvent =
  | 'wanted' // a live view is wanted and a ticket is in hand (or being fetched)
  | 'stream' // a track arrived
  | 'connectionLost' // the peer connection failed or closed
  | 'reconnectFailed'
  | 'sessionEnded'
  | 'negotiationFailed'
  | 'tornDown';

export function nextMediaState(state: MediaState, event: MediaEvent): MediaState {
  switch (event) {
    case 'wanted':
      return state === 'idle' ? 'connecting' : state;
    case 'stream':
      return state === 'connecting' ? 'connected' : state;
    case 'connectionLost':
      // A connection that dies before its first track would otherwise leave the
      // spinner up for good: it fails too.
      return state === 'connecting' || state === 'connected' ? 'failed' : state;
    case 'reconnectFailed':
    case 'negotiationFailed':
      return 'failed';
    case 'sessionEnded':
    case 'tornDown':
      return 'idle';
  }
}
