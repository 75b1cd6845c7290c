// What the save panel and the Save & Clear button derive from the archiver's
// status: the tone, whether files wait too long, and the notice texts.
import { formatBytes } from '../../core/format/bytes';
import { formatCount } from '../../core/format/numbers';
import { parseInstant } from '../../core/local-date-time';
import type { NoticeTone } from '../../core/views/inline-notice';
import type { MediaArchiveStatus } from '../archiver/api';
import type { ArchiverStatus, SaveAndClearResult } from '../archiver/media-archiver';

export type PanelTone = 'green' | 'amber' | 'red';

const HOUR_MS = 3_600_000;

export function waitingCount(server: MediaArchiveStatus | null): number {
  return server === null ? 0 : server.pendingRecordings + server.pendingScreenshotFiles;
}

/** The oldest waiting file is more than 24 hours old (exactly 24 is not). */
export function isOverdue(server: MediaArchiveStatus | null, nowMs: number): boolean {
  if (server === null || server.oldestPendingUtc === null) return false;
  const oldest = parseInstant(server.oldestPendingUtc);
  if (Number.isNaN(oldest)) return false;
  return (nowMs - oldest) / HOUR_MS > 24;
}

export function panelTone(status: ArchiverStatus, nowMs: number): PanelTone {
  if (status.server?.intakePaused === true || isOverdue(status.server, nowMs)) return 'red';
  if (waitingCount(status.server) > 0 && status.folder === null) return 'amber';
  return 'green';
}

export function lowSpaceText(server: MediaArchiveStatus): string {
  return `The server is low on space (${formatBytes(server.serverFreeBytes)} free), so new recordings and screenshots are paused on the employee computers. Save and clear to resume.`;
}

export const OVERDUE_TEXT =
  'Some recordings or screenshots have waited more than 24 hours to be saved. They stay on the server until a computer saves them.';

/** The alert the server status calls for: low space wins over overdue files. */
export function serverAlert(server: MediaArchiveStatus | null, nowMs: number): string | null {
  if (server === null) return null;
  if (server.intakePaused) return lowSpaceText(server);
  if (isOverdue(server, nowMs)) return OVERDUE_TEXT;
  return null;
}

const lastSavedFormat = new Intl.DateTimeFormat(undefined, {
  month: 'short',
  day: 'numeric',
  hour: 'numeric',
  minute: '2-digit',
});

/** Local short month, day, hour and two-digit minute; "never" when nothing was saved. */
export function formatLastSaved(utc: string | null): string {
  if (utc === null) return 'never';
  const ms = parseInstant(utc);
  return Number.isNaN(ms) ? 'never' : lastSavedFormat.format(ms);
}

export interface PageNotice {
  tone: NoticeTone;
  text: string;
}

export function saveAndClearNotice(result: SaveAndClearResult, folder: string): PageNotice {
  const notSaved = result.recordingsNotSaved + result.screenshotFilesNotSaved;
  const freed = formatBytes(result.recordingBytes + result.screenshotBytes);
  let text =
    `Saved ${formatCount(result.saved)} file(s) to ${folder}. ` +
    `Removed ${formatCount(result.recordingsCleared)} recording(s) and ${formatCount(result.screenshotsCleared)} screenshot(s) from the server (${freed} freed).`;
  if (notSaved > 0) text += ` ${formatCount(notSaved)} could not be saved yet and stay on the server.`;
  return { tone: notSaved > 0 ? 'info' : 'success', text };
}
