// The employee's own record as the portal reads it. Every answer that carries it
// replaces the held copy whole, so one reader serves them all.
import { isFields, text, textOrNone, type Fields } from '../../core/request/fields';

/** The employee's own record; only the members the portal reads. */
export interface EmployeeProfile {
  displayName: string;
  email: string;
  jobTitle: string;
  phone: string | null;
  avatarUrl: string | null;
  status: string;
  mustChangePassword: boolean;
  audioConsentGrantedUtc: string | null;
  remoteControlConsentGrantedUtc: string | null;
  microphoneConsentGrantedUtc: string | null;
}

/** The profile in an answer, or null when the answer holds no object. */
export function readEmployeeProfile(body: unknown): EmployeeProfile | null {
  if (!isFields(body)) return null;
  const f: Fields = body;
  return {
    displayName: text(f.displayName),
    email: text(f.email),
    jobTitle: text(f.jobTitle),
    phone: textOrNone(f.phone),
    avatarUrl: textOrNone(f.avatarUrl),
    status: text(f.status),
    mustChangePassword: f.mustChangePassword === true,
    audioConsentGrantedUtc: textOrNone(f.audioConsentGrantedUtc),
    remoteControlConsentGrantedUtc: textOrNone(f.remoteControlConsentGrantedUtc),
    microphoneConsentGrantedUtc: textOrNone(f.microphoneConsentGrantedUtc),
  };
}
