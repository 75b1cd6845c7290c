// The bulk-deletion flow the media pages share: count what a scope covers,
// confirm it in the destructive dialog, delete exactly that, and follow a
// background job to its end. The page plugs in its scope, dialog and texts.
import { useCallback, useEffect, useRef, useState, type ReactNode } from 'react';
import { apiClient } from '../../core/api-client';
import { errorMessage } from '../../core/api-error';
import { DestructiveConfirmDialog, type DialogFact } from '../../core/views/destructive-confirm-dialog';
import type { PageNotice } from '../save-panel/panel-state';
import {
  bulkDelete,
  previewDeletion,
  type Client,
  type DeletionJob,
  type DeletionPreview,
  type DeletionScope,
  type RetentionKind,
} from './api';
import { confirmLabel, confirmWord, type Noun } from './bulk-deletion-rules';
import { DeletionJobProgress } from './deletion-job-progress';
import { useDeletionJob } from './use-deletion-job';

export const NOTHING_LEFT = 'There was nothing left to delete.';

/** The page's notice texts for one deletion. */
export interface BulkDeletionTexts {
  /** The error notice when counting fails without a message of its own. */
  countFailed: string;
  /** The info notice when the scope covers nothing. */
  nothingToDelete: string;
  deleted(result: { count: number; bytes: number }): string;
  jobCompleted(job: DeletionJob): string;
  jobFailed(job: DeletionJob): string;
}

export interface BulkDeletionRequest {
  scope: DeletionScope;
  title: ReactNode;
  /** The dialog's facts and explanation for what the preview counted. */
  describe(preview: DeletionPreview): { facts: readonly DialogFact[]; explanation: ReactNode };
  noun: Noun;
  texts: BulkDeletionTexts;
  /** What the page does once the deletion is over (at once, nothing left, or its job ended); its reload when absent. */
  refresh?(): void;
}

export interface BulkDeletionOptions {
  kind: RetentionKind;
  setNotice(notice: PageNotice | null): void;
  /** Reloads the page's list (also when the selection changed meanwhile). */
  reload(): void;
  /** Empties the page's selection when a deletion goes ahead. */
  clearSelection?(): void;
  client?: Client;
}

export interface BulkDeletion {
  start(request: BulkDeletionRequest): Promise<void>;
  /** True while the preview is asked for. */
  counting: boolean;
  /** The confirmation dialog to render, or null. */
  dialog: ReactNode;
  /** The running background job, or null. */
  jobId: string | null;
  /** The running job's progress box to render, or null. */
  progress: ReactNode;
}

interface Confirming {
  request: BulkDeletionRequest;
  preview: DeletionPreview;
}

interface RunningJob {
  id: string;
  request: BulkDeletionRequest;
}

export function useBulkDeletion(options: BulkDeletionOptions): BulkDeletion {
  const latest = useRef(options);
  latest.current = options;
  const client = options.client ?? apiClient;
  const [counting, setCounting] = useState(false);
  const [confirming, setConfirming] = useState<Confirming | null>(null);
  const [running, setRunning] = useState<RunningJob | null>(null);
  const open = useRef(true);

  useEffect(() => {
    open.current = true;
    return () => {
      open.current = false;
    };
  }, []);

  const finished = (request: BulkDeletionRequest) => (request.refresh ?? latest.current.reload)();

  const start = useCallback(
    async (request: BulkDeletionRequest) => {
      const { kind, setNotice, reload } = latest.current;
      setNotice(null);
      setCounting(true);
      let preview: DeletionPreview;
      try {
        preview = await previewDeletion(kind, request.scope, client);
      } catch (failure) {
        if (open.current) {
          setCounting(false);
          setNotice({ tone: 'error', text: errorMessage(failure, request.texts.countFailed) });
        }
        return;
      }
      if (!open.current) return;
      setCounting(false);
      if (preview.count === 0) {
        setNotice({ tone: 'info', text: request.texts.nothingToDelete });
        reload();
        return;
      }
      setConfirming({ request, preview });
    },
    [client],
  );

  const confirm = async ({ request, preview }: Confirming) => {
    const { kind, setNotice, reload, clearSelection } = latest.current;
    const result = await bulkDelete(kind, request.scope, preview, client);
    if (!open.current) return;
    if (result.outcome === 'SelectionChanged') {
      reload();
      // Raised into the dialog, which stays open; confirming again sends the same request.
      throw new Error(result.message);
    }
    clearSelection?.();
    if (result.outcome === 'Queued') {
      setRunning({ id: result.jobId, request });
      return;
    }
    setNotice({
      tone: 'success',
      text: result.outcome === 'Deleted' ? request.texts.deleted(result) : NOTHING_LEFT,
    });
    finished(request);
  };

  const job = useDeletionJob(
    running?.id ?? null,
    (ended) => {
      if (!running || !open.current) return;
      const completed = ended.status === 'Completed';
      latest.current.setNotice({
        tone: completed ? 'success' : 'error',
        text: completed ? running.request.texts.jobCompleted(ended) : running.request.texts.jobFailed(ended),
      });
      setRunning(null);
      finished(running.request);
    },
    client,
  );

  let dialog: ReactNode = null;
  if (confirming !== null) {
    const { request, preview } = confirming;
    const { facts, explanation } = request.describe(preview);
    dialog = (
      <DestructiveConfirmDialog
        title={request.title}
        facts={facts}
        explanation={explanation}
        confirmWord={confirmWord(preview.count)}
        confirmLabel={confirmLabel(preview.count, request.noun)}
        onConfirm={() => confirm(confirming)}
        onClose={() => setConfirming(null)}
      />
    );
  }

  return {
    start,
    counting,
    dialog,
    jobId: running?.id ?? null,
    progress: running === null ? null : <DeletionJobProgress job={job} />,
  };
}
