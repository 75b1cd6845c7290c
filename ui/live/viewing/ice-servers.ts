// The STUN/TURN servers a live view's peer connection uses, from its stream ticket.
import { isFields } from '../../core/request/fields';

export const NO_ICE_SERVERS_WARNING =
  '[viewing] The stream ticket carried no ICE servers; falling back to STUN only. Media will not flow if either end is behind symmetric NAT or CGNAT.';
export const FALLBACK_STUN_SERVER: RTCIceServer = { urls: 'stun:stun.l.google.com:19302' };

function nonEmptyText(value: unknown): value is string {
  return typeof value === 'string' && value !== '';
}

/** The ticket's usable entries, or the public STUN server with a warning when none is left. */
export function iceServersFor(iceServers: unknown, warn: (message: string) => void): RTCIceServer[] {
  const entries = Array.isArray(iceServers) ? (iceServers as unknown[]) : [];
  const kept: RTCIceServer[] = [];
  for (const entry of entries) {
    if (!isFields(entry) || !nonEmptyText(entry.urls)) continue;
    const { urls, username, credential } = entry;
    // Half a credential is no credential: the server then sees an anonymous request.
    kept.push(nonEmptyText(username) && nonEmptyText(credential) ? { urls, username, credential } : { urls });
  }
  if (kept.length > 0) return kept;
  warn(NO_ICE_SERVERS_WARNING);
  return [{ ...FALLBACK_STUN_SERVER }];
}
