// The texts and marks of the held requests and the installed apps.
import type { ColourRole } from '../../core/colour-roles';
import { parseInstant } from '../../core/local-date-time';

const KB = 1024;
const MB = KB * 1024;
const GB = MB * 1024;

/** A file's size: bytes, then KB and MB with one decimal, GB with two. */
export function sizeText(bytes: number): string {
  if (bytes < KB) return `${bytes} B`;
  if (bytes < MB) return `${(bytes / KB).toFixed(1)} KB`;
  if (bytes < GB) return `${(bytes / MB).toFixed(1)} MB`;
  return `${(bytes / GB).toFixed(2)} GB`;
}

const NEW_FOR_MS = 36 * 60 * 60 * 1000;

/** An app that came after the baseline and was first seen less than 36 hours before `now`. */
export function isNewApp(app: { fromBaseline: boolean; firstSeenUtc: string }, now: Date): boolean {
  if (app.fromBaseline) return false;
  const seen = parseInstant(app.firstSeenUtc);
  if (Number.isNaN(seen)) return false;
  return now.getTime() - seen < NEW_FOR_MS;
}

/** Who held the request: the employee, else the Windows account, else "Someone". */
export function whoText(request: { employeeName: string | null; windowsUser: string | null }): string {
  return request.employeeName ?? request.windowsUser ?? 'Someone';
}

export interface StatusChip {
  label: string;
  colour: ColourRole;
}

const CHIPS: Record<string, StatusChip> = {
  Pending: { label: 'waiting', colour: 'amber' },
  Approved: { label: 'approved', colour: 'green' },
  Denied: { label: 'denied', colour: 'red' },
  Expired: { label: 'expired', colour: 'gray3' },
  Used: { label: 'sent', colour: 'blue' },
};

/** A file-transfer request's status as a chip; an unknown status shows as it came, in grey. */
export function transferChip(status: string): StatusChip {
  return CHIPS[status] ?? { label: status, colour: 'gray3' };
}

/** The digest's first 16 characters, marked as cut. */
export function shortDigest(sha256: string): string {
  return `SHA-256 ${sha256.slice(0, 16)}…`;
}

/** The size, then what is known of the type and the site. */
export function fileFacts(file: { sizeBytes: number; detectedType: string | null; site: string | null }): string {
  let out = sizeText(file.sizeBytes);
  if (file.detectedType) out += ` · ${file.detectedType}`;
  if (file.site) out += ` · to ${file.site}`;
  return out;
}
