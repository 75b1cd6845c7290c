// What a live tile shows, from its machine's status, whether the administrator
// asked to view, and its live view's media state.
import { captureLabel } from '../../console/workstations/workstation';
import { FROZEN_FEED_TEXT, type MediaState } from '../viewing/viewing-types';

export type TileState = 'notConnected' | 'ready' | 'connecting' | 'watching' | 'failed';

export const START_VIEWING = 'Start viewing';
export const CONNECTING_TEXT = 'Connecting…';
export const CONNECTION_FAILED = 'Connection failed';
export const TRY_AGAIN = 'Try again';
export const VIEW_ONLY = 'VIEW ONLY';
export const POP_OUT_HINT = 'Pop out to a separate window';

/** Followed by the employee's name: starting a view puts a notice on their screen. */
export const NOTIFIES = 'Notifies';

export function tileState(machineConnected: boolean, viewing: boolean, media: MediaState): TileState {
  if (!machineConnected) return 'notConnected';
  if (!viewing) return 'ready';
  switch (media) {
    case 'idle':
    case 'connecting':
      return 'connecting';
    case 'connected':
      return 'watching';
    case 'failed':
      return 'failed';
  }
}

/** A live view runs only while the administrator wants one and the machine can give it. */
export function liveViewWanted(machineConnected: boolean, viewing: boolean): boolean {
  return machineConnected && viewing;
}

/** The strip over the bottom of a watched picture: the capture state first, then a frozen feed. */
export function tileAlert(media: MediaState, captureState: string | null, stalled: boolean): string | null {
  if (media !== 'connected') return null;
  return captureLabel(captureState) ?? (stalled ? FROZEN_FEED_TEXT : null);
}
