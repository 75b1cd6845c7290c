// Following a background deletion: ask at once, then every two seconds, until
// the job ends; failed asks are tried again at the next tick, and a job the
// service no longer knows ends as failed instead of being asked about forever.
import { useEffect, useRef, useState } from 'react';
import { apiClient } from '../../core/api-client';
import { isApiError } from '../../core/api-error';
import { fetchDeletionJob, type Client, type DeletionJob } from './api';
import { jobEnded } from './bulk-deletion-rules';

export const JOB_POLL_MS = 2_000;
/** The error of a job that the service answers 404 for (after a restart, say); it fills "…: {error}." */
export const JOB_UNKNOWN = 'the deletion job is no longer known to the server';

const NOT_FOUND = 404;

/** The last state of the job (null before the first answer); `onEnd` is told once, at its end. */
export function useDeletionJob(
  jobId: string | null,
  onEnd: (job: DeletionJob) => void,
  client: Client = apiClient,
): DeletionJob | null {
  const [job, setJob] = useState<DeletionJob | null>(null);
  const latestOnEnd = useRef(onEnd);
  latestOnEnd.current = onEnd;

  useEffect(() => {
    setJob(null);
    if (jobId === null) return;
    const controller = new AbortController();
    let ended = false;
    let asking = false;
    let last: DeletionJob | null = null;

    const finish = (final: DeletionJob) => {
      ended = true;
      clearInterval(timer);
      setJob(final);
      latestOnEnd.current(final);
    };
    const ask = async () => {
      if (ended || asking) return;
      asking = true;
      try {
        const answer = await fetchDeletionJob(jobId, client, controller.signal);
        if (ended) return;
        last = answer;
        if (jobEnded(answer)) finish(answer);
        else setJob(answer);
      } catch (failure) {
        if (ended || !isApiError(failure) || failure.status !== NOT_FOUND) return;
        finish({
          status: 'Failed',
          processedItems: last?.processedItems ?? 0,
          totalItems: last?.totalItems ?? 0,
          bytesFreed: last?.bytesFreed ?? 0,
          scopeLabel: last?.scopeLabel ?? '',
          error: JOB_UNKNOWN,
        });
      } finally {
        asking = false;
      }
    };

    const timer = setInterval(() => void ask(), JOB_POLL_MS);
    void ask();
    return () => {
      ended = true;
      clearInterval(timer);
      controller.abort();
    };
  }, [jobId, client]);

  return job;
}
