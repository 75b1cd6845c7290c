// The rules of the bulk-deletion flow and of a job's progress box as plain functions.
import { formatBytes } from '../../core/format/bytes';
import { formatCount } from '../../core/format/numbers';
import type { DeletionJob } from './api';

/** From this many items on, the count must be typed before a deletion. */
export const TYPE_TO_CONFIRM_FROM = 25;

export interface Noun {
  singular: string;
  plural: string;
}

export function confirmLabel(count: number, noun: Noun): string {
  return `Delete ${formatCount(count)} ${count === 1 ? noun.singular : noun.plural}`;
}

/** The word to type: the count in plain digits, from 25 items on. */
export function confirmWord(count: number): string | undefined {
  return count >= TYPE_TO_CONFIRM_FROM ? String(count) : undefined;
}

export function jobEnded(job: DeletionJob): boolean {
  return job.status === 'Completed' || job.status === 'Failed';
}

/** The pieces of the progress box's line after "Deleting in the background"; "queued" before the first answer. */
export function jobProgressParts(job: DeletionJob | null): { scope: string; progress: string; freed: string } {
  return {
    scope: job === null || job.scopeLabel === '' ? '…' : job.scopeLabel,
    progress: job === null ? 'queued' : `${formatCount(job.processedItems)} of ${formatCount(job.totalItems)}`,
    freed: job !== null && job.bytesFreed > 0 ? ` · ${formatBytes(job.bytesFreed)} freed` : '',
  };
}

export function jobPercent(job: DeletionJob | null): number {
  if (job === null || job.totalItems <= 0) return 0;
  return Math.min(100, Math.round((job.processedItems / job.totalItems) * 100));
}
