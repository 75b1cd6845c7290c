// Remote ICE candidates as the agent sends them, made acceptable to the browser.
import { isFields } from '../../core/request/fields';

const CANDIDATE_PREFIX = 'candidate:';

/** The candidate of one "IceCandidate" message, or null when its text is not a JSON object. */
export function repairCandidate(candidateJson: string): RTCIceCandidateInit | null {
  let parsed: unknown;
  try {
    parsed = JSON.parse(candidateJson);
  } catch {
    return null;
  }
  if (!isFields(parsed)) return null;
  const repaired: Record<string, unknown> = { ...parsed };
  const { candidate } = repaired;
  if (typeof candidate === 'string' && candidate !== '' && !candidate.startsWith(CANDIDATE_PREFIX)) {
    repaired.candidate = CANDIDATE_PREFIX + candidate;
  }
  // Some agents send an empty mid beside the line index; the browser then
  // looks for a media section named "" and refuses the candidate.
  if (repaired.sdpMid === '' && typeof repaired.sdpMLineIndex === 'number') delete repaired.sdpMid;
  return repaired as RTCIceCandidateInit;
}
