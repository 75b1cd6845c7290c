// The two bulk deletions of the recordings list, as the shared deletion flow
// takes them: everything of the employee, or the selected recordings.
import { Name } from '../../core/views/name';
import type { BulkDeletionRequest } from '../retention/use-bulk-deletion';
import {
  RECORDING_DELETION_TEXTS,
  allScope,
  bulkExplanation,
  bulkFacts,
  selectedScope,
  selectedTitle,
} from './recording-deletion-texts';

const NOUN = { singular: 'recording', plural: 'recordings' };

function describeFor(employee: string): BulkDeletionRequest['describe'] {
  return (preview) => ({
    facts: bulkFacts(preview.count, preview.bytes, employee),
    explanation: bulkExplanation(preview.count),
  });
}

export function deleteAllRequest(vmId: string, employee: string, refresh: () => void): BulkDeletionRequest {
  return {
    scope: { vmId, scope: allScope(employee) },
    title: (
      <>
        Delete all recordings for <Name>{employee}</Name>
      </>
    ),
    describe: describeFor(employee),
    noun: NOUN,
    texts: RECORDING_DELETION_TEXTS,
    refresh,
  };
}

export function deleteSelectedRequest(
  vmId: string,
  ids: readonly string[],
  employee: string,
  refresh: () => void,
): BulkDeletionRequest {
  return {
    scope: { vmId, ids, scope: selectedScope(ids.length) },
    title: selectedTitle(ids.length),
    describe: describeFor(employee),
    noun: NOUN,
    texts: RECORDING_DELETION_TEXTS,
    refresh,
  };
}
