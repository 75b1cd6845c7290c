// The rules of the recordings list: how a recording's length and the list's
// counts read, where an empty page sends the list, and what a deletion does
// to the selection, the player and the page.
import { formatBytes } from '../../core/format/bytes';
import { formatCount } from '../../core/format/numbers';
import { PAGE_SIZE, type Recording } from './api';

export const NO_EMPLOYEE = 'this employee';

/** "1h 0m", "2m 5s" or "7s"; a length below zero or unknown counts as none. */
export function formatDuration(seconds: number): string {
  const whole = Number.isFinite(seconds) && seconds > 0 ? Math.round(seconds) : 0;
  const h = Math.floor(whole / 3600);
  const m = Math.floor((whole % 3600) / 60);
  const s = whole % 60;
  if (h > 0) return `${h}h ${m}m`;
  if (m > 0) return `${m}m ${s}s`;
  return `${s}s`;
}

/** The name dialogs use for the recordings' owner. */
export function employeeLabel(name: string | null | undefined): string {
  const trimmed = name?.trim() ?? '';
  return trimmed === '' ? NO_EMPLOYEE : trimmed;
}

export function sizeSum(recordings: readonly Pick<Recording, 'sizeBytes'>[]): number {
  return recordings.reduce((sum, recording) => sum + recording.sizeBytes, 0);
}

/** "{duration} · {size}" of one recording. */
export function lengthAndSize(recording: Pick<Recording, 'durationSeconds' | 'sizeBytes'>): string {
  return `${formatDuration(recording.durationSeconds)} · ${formatBytes(recording.sizeBytes)}`;
}

/**
 * What follows "SCREEN RECORDINGS" once the page is loaded: the total, then the
 * size of the recordings shown, marked as this page's when there are more.
 */
export function headerCounts(total: number, shown: readonly Pick<Recording, 'sizeBytes'>[] | null): string {
  if (shown === null || total <= 0) return '';
  const size = formatBytes(sizeSum(shown));
  return total > shown.length
    ? ` · ${formatCount(total)} · ${size} on this page`
    : ` · ${formatCount(total)} · ${size}`;
}

export function lastPage(total: number): number {
  return Math.max(1, Math.ceil(total / PAGE_SIZE));
}

/**
 * The page to go to after an empty answer, or null to show it as it is. Only a
 * last page before the current one is a move: a service that keeps answering
 * empty pages with a total above zero cannot send the list round in a loop.
 */
export function pageAfterEmptyAnswer(page: number, itemCount: number, total: number): number | null {
  if (itemCount > 0 || total <= 0 || page <= 1) return null;
  const last = lastPage(total);
  return last < page ? last : null;
}

/** The selection keeps only what the new page shows. */
export function pruneSelection(selected: ReadonlySet<string>, shown: readonly Pick<Recording, 'id'>[]): Set<string> {
  const onPage = new Set(shown.map((recording) => recording.id));
  return new Set([...selected].filter((id) => onPage.has(id)));
}

export function selectedSize(selected: ReadonlySet<string>, shown: readonly Recording[]): number {
  return sizeSum(shown.filter((recording) => selected.has(recording.id)));
}

export type SelectAllState = 'all' | 'some' | 'none';

export function selectAllState(selected: ReadonlySet<string>, shown: readonly Pick<Recording, 'id'>[]): SelectAllState {
  const count = shown.filter((recording) => selected.has(recording.id)).length;
  if (count === 0) return 'none';
  return count === shown.length ? 'all' : 'some';
}

/** The recordings a deletion touched: some ids, or everything of the employee. */
export type Deleted = readonly string[] | 'all';

export interface AfterDeletion {
  closePlayer: boolean;
  /** The page to go to, which loads it; null reloads the current page. */
  goToPage: number | null;
}

export function afterDeletion(deleted: Deleted, playingId: string | null, page: number): AfterDeletion {
  const closePlayer = playingId !== null && (deleted === 'all' || deleted.includes(playingId));
  return { closePlayer, goToPage: deleted === 'all' && page !== 1 ? 1 : null };
}
