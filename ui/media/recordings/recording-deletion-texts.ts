// What the recordings list says around deletions: the single deletion's
// notice, and the bulk deletion's scopes, dialog and notices.
import { formatBytes } from '../../core/format/bytes';
import { formatCount } from '../../core/format/numbers';
import type { DialogFact } from '../../core/views/destructive-confirm-dialog';
import type { DeletionJob } from '../retention/api';
import type { BulkDeletionTexts } from '../retention/use-bulk-deletion';

const recordingsWord = (count: number) => (count === 1 ? 'recording' : 'recordings');

export const oneDeletedNotice = (sizeBytes: number): string => `Recording deleted · ${formatBytes(sizeBytes)} freed.`;

export const allScope = (employee: string): string => `all recordings for ${employee}`;
export const selectedScope = (count: number): string => `${formatCount(count)} selected`;
export const selectedTitle = (count: number): string =>
  `Delete ${formatCount(count)} selected ${recordingsWord(count)}`;

export function bulkFacts(count: number, bytes: number, employee: string): DialogFact[] {
  return [
    { label: 'Recordings', value: formatCount(count) },
    { label: 'Employee', value: employee },
    { label: 'Storage freed', value: formatBytes(bytes) },
  ];
}

/** Above this many the page says that the deletion runs in the background. */
export const BACKGROUND_MENTION_ABOVE = 200;

export function bulkExplanation(count: number): string {
  const base =
    `All ${formatCount(count)} recordings and their video files are permanently deleted. This cannot be undone. ` +
    'Recordings uploaded after you opened this dialog are not included.';
  return count > BACKGROUND_MENTION_ABOVE
    ? `${base} This many are deleted in the background; you can keep working while it runs.`
    : base;
}

export const bulkDeletedNotice = (count: number, bytes: number): string =>
  `Deleted ${formatCount(count)} ${recordingsWord(count)} · ${formatBytes(bytes)} freed.`;

export const jobCompletedNotice = (processed: number, bytesFreed: number): string =>
  `Deleted ${formatCount(processed)} recordings · ${formatBytes(bytesFreed)} freed.`;

export const jobFailedNotice = (processed: number, error: string | null): string =>
  `The background deletion stopped after ${formatCount(processed)} recordings: ${error ?? 'unknown error'}. ` +
  'Nothing else was changed; you can run it again.';

export const RECORDING_DELETION_TEXTS: BulkDeletionTexts = {
  countFailed: 'Could not count the recordings.',
  nothingToDelete: 'There is nothing to delete.',
  deleted: (result) => bulkDeletedNotice(result.count, result.bytes),
  jobCompleted: (job: DeletionJob) => jobCompletedNotice(job.processedItems, job.bytesFreed),
  jobFailed: (job: DeletionJob) => jobFailedNotice(job.processedItems, job.error),
};
