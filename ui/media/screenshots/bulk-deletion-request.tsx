// A screenshot deletion as the shared count-then-delete flow takes it.
import { RunningText } from '../../core/views/name';
import type { BulkDeletionRequest } from '../retention/use-bulk-deletion';
import {
  COUNT_FAILED,
  deletedNotice,
  dialogFacts,
  explanation,
  jobCompletedNotice,
  jobFailedNotice,
  NOTHING_TO_DELETE,
  type ScreenshotDeletion,
} from './bulk-deletions';

export const SCREENSHOT_NOUN = { singular: 'screenshot', plural: 'screenshots' };

/** `afterwards` runs once the deletion is over: at once, with nothing left, or when its job ended. */
export function deletionRequest(
  deletion: ScreenshotDeletion,
  employee: string,
  afterwards: () => void,
): BulkDeletionRequest {
  return {
    scope: deletion.scope,
    title: <RunningText text={deletion.title} />,
    describe: (preview) => ({
      facts: dialogFacts(deletion, employee, preview),
      explanation: explanation(preview.count),
    }),
    noun: SCREENSHOT_NOUN,
    texts: {
      countFailed: COUNT_FAILED,
      nothingToDelete: NOTHING_TO_DELETE,
      deleted: (result) => deletedNotice(result.count, result.bytes),
      jobCompleted: (job) => jobCompletedNotice(job.processedItems, job.bytesFreed),
      jobFailed: (job) => jobFailedNotice(job.processedItems, job.error),
    },
    refresh: afterwards,
  };
}
