// The analytics' summary load: again whenever the scope, the period or the rules
// change; an answer to an outdated request is dropped.
import { useEffect, useState } from 'react';
import { errorMessage } from '../../core/api-error';
import { ANALYTICS_FAILED, fetchSummary, type ActivitySummary, type Client } from './api';
import { periodRange, type PeriodId } from './periods';

export const TOP_APPLICATIONS = 10;

export type SummaryLoad =
  { kind: 'loading' } | { kind: 'failed'; message: string } | { kind: 'loaded'; summary: ActivitySummary };

export function useSummary(
  client: Client,
  vmId: string | null,
  period: PeriodId,
  rulesVersion: number,
  now: () => Date,
) {
  const [load, setLoad] = useState<SummaryLoad>({ kind: 'loading' });
  useEffect(() => {
    const controller = new AbortController();
    setLoad({ kind: 'loading' });
    fetchSummary(
      { vmId, ...periodRange(period, now()), topApplications: TOP_APPLICATIONS },
      client,
      controller.signal,
    ).then(
      (summary) => {
        if (!controller.signal.aborted) setLoad({ kind: 'loaded', summary });
      },
      (error: unknown) => {
        if (!controller.signal.aborted) setLoad({ kind: 'failed', message: errorMessage(error, ANALYTICS_FAILED) });
      },
    );
    return () => controller.abort();
    // `now` is read when a load starts; a new clock identity does not reload.
  }, [client, vmId, period, rulesVersion]);
  return load;
}
