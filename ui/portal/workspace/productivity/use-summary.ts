// One productivity summary for a period, reloaded when the period changes.
import { useCallback, useEffect, useState } from 'react';
import type { RequestClient } from '../../../core/request/service-call';
import { loadSummary, type ProductivitySummary } from '../api';

export interface SummaryLoad {
  summary: ProductivitySummary | null;
  error: string | null;
  reload(): void;
}

const isAbort = (e: unknown) => e instanceof DOMException && e.name === 'AbortError';

export function useSummary(client: RequestClient, days: number): SummaryLoad {
  const [summary, setSummary] = useState<ProductivitySummary | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [round, setRound] = useState(0);

  useEffect(() => {
    const controller = new AbortController();
    setSummary(null);
    setError(null);
    loadSummary(client, days, controller.signal).then(
      (answer) => {
        if (!controller.signal.aborted) setSummary(answer);
      },
      (e: unknown) => {
        if (controller.signal.aborted || isAbort(e)) return;
        setError(e instanceof Error && e.message !== '' ? e.message : 'Failed.');
      },
    );
    return () => controller.abort();
  }, [client, days, round]);

  const reload = useCallback(() => setRound((n) => n + 1), []);
  return { summary, error, reload };
}
