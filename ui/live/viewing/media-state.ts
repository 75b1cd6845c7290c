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

export function nextMediaState(_state: MediaState, _event: MediaEvent): MediaState {
  throw new Error('nextMediaState is being built');
}
