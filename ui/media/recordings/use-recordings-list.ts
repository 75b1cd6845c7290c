// Loading one workstation's recordings a page at a time. Every load starts
// afresh (spinner, no error); an empty page past the end moves to the last
// page; a load that finishes after the workstation changed or the list went
// away is dropped.
import { useCallback, useEffect, useState, type Dispatch, type SetStateAction } from 'react';
import { errorMessage } from '../../core/api-error';
import { PAGE_FAILED, fetchRecordingPage, type Client, type Recording } from './api';
import { pageAfterEmptyAnswer, pruneSelection } from './recording-rules';

export interface RecordingsListState {
  page: number;
  /** The page's recordings; null while loading. */
  recordings: Recording[] | null;
  total: number;
  loadFailed: boolean;
  error: string | null;
  selected: ReadonlySet<string>;
}

export interface RecordingsList extends RecordingsListState {
  goToPage(page: number): void;
  reload(): void;
  setError(error: string | null): void;
  setSelected: Dispatch<SetStateAction<ReadonlySet<string>>>;
}

const NONE: ReadonlySet<string> = new Set();

export function useRecordingsList(vmId: string, client: Client): RecordingsList {
  const [page, setPage] = useState(1);
  const [reloads, setReloads] = useState(0);
  const [recordings, setRecordings] = useState<Recording[] | null>(null);
  const [total, setTotal] = useState(0);
  const [loadFailed, setLoadFailed] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [selected, setSelected] = useState<ReadonlySet<string>>(NONE);

  useEffect(() => {
    const controller = new AbortController();
    setError(null);
    setLoadFailed(false);
    setRecordings(null);
    fetchRecordingPage(vmId, page, client, controller.signal).then(
      (answer) => {
        if (controller.signal.aborted) return;
        const target = pageAfterEmptyAnswer(page, answer.items.length, answer.totalCount);
        if (target !== null) {
          setPage(target);
          return;
        }
        setRecordings(answer.items);
        setTotal(answer.totalCount);
        setSelected((before) => pruneSelection(before, answer.items));
      },
      (failure: unknown) => {
        if (controller.signal.aborted) return;
        setRecordings([]);
        setLoadFailed(true);
        setError(errorMessage(failure, PAGE_FAILED));
      },
    );
    return () => controller.abort();
  }, [vmId, client, page, reloads]);

  const goToPage = useCallback((target: number) => setPage(target), []);
  const reload = useCallback(() => setReloads((n) => n + 1), []);

  return { page, recordings, total, loadFailed, error, selected, goToPage, reload, setError, setSelected };
}
