// Who else is watching a machine, as its tile's footer and outline show it.
import type { Presence } from '../viewing/presence-call';

export { PRESENCE_FAILED, type Presence } from '../viewing/presence-call';
export const PRESENCE_INTERVAL_MS = 5000;
export const LIVE_STATE = 'LiveMonitoringActive';
export const LIVE_BADGE = 'LIVE';
export const VIEWING_UNKNOWN = 'viewing state unknown';
export const VIEWING_UNKNOWN_HINT =
  'The presence endpoint could not be reached, so whether anyone is viewing is unknown.';

export interface PresenceState {
  presence: Presence | null;
  unreachable: boolean;
}

export const NO_PRESENCE: PresenceState = { presence: null, unreachable: false };

/** A failed call keeps the last answer; only the flag says the service was not reached. */
export function presenceAnswered(presence: Presence): PresenceState {
  return { presence, unreachable: false };
}

export function presenceFailed(state: PresenceState): PresenceState {
  return { presence: state.presence, unreachable: true };
}

export function isLive(state: PresenceState): boolean {
  return state.presence?.notificationState === LIVE_STATE;
}

export interface PresenceFooter {
  text: string;
  hint: string | null;
}

export function presenceFooter(state: PresenceState): PresenceFooter | null {
  if (state.presence !== null && isLive(state)) {
    return { text: `${state.presence.activeViewerCount} viewing`, hint: null };
  }
  if (state.unreachable && state.presence === null) return { text: VIEWING_UNKNOWN, hint: VIEWING_UNKNOWN_HINT };
  return null;
}
