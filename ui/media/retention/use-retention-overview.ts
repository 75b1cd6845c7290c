// The retention overview as the views and the media pages hold it: loaded when
// the view is made, reloaded on request; late answers of a closed view are dropped.
import { useCallback, useEffect, useState } from 'react';
import { errorMessage } from '../../core/api-error';
import { apiClient } from '../../core/api-client';
import { fetchRetentionOverview, type Client, type RetentionOverview } from './api';

export const RETENTION_LOAD_FAILED = 'Failed to load retention.';

export interface RetentionOverviewState {
  overview: RetentionOverview | null;
  error: string | null;
  loading: boolean;
  reload(): void;
}

export function useRetentionOverview(client: Client = apiClient): RetentionOverviewState {
  const [overview, setOverview] = useState<RetentionOverview | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [loading, setLoading] = useState(true);
  const [round, setRound] = useState(0);

  useEffect(() => {
    const controller = new AbortController();
    setLoading(true);
    fetchRetentionOverview(client, controller.signal).then(
      (loaded) => {
        if (controller.signal.aborted) return;
        setOverview(loaded);
        setError(null);
        setLoading(false);
      },
      (failure: unknown) => {
        if (controller.signal.aborted) return;
        setError(errorMessage(failure, RETENTION_LOAD_FAILED));
        setLoading(false);
      },
    );
    return () => controller.abort();
  }, [client, round]);

  const reload = useCallback(() => setRound((n) => n + 1), []);
  return { overview, error, loading, reload };
}
