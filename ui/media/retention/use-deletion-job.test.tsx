import { act, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createApiClient } from '../../core/api-client';
import { json, routedFetch, type Route } from '../../core/testing/fake-fetch';
import { settle } from '../../core/testing/settle';
import type { DeletionJob } from './api';
import { JOB_POLL_MS, JOB_UNKNOWN, useDeletionJob } from './use-deletion-job';

const KEY = 'GET /api/data-retention/jobs/job-1';

const state = (status: string, processedItems: number) => ({
  status,
  processedItems,
  totalItems: 1000,
  bytesFreed: processedItems * 10,
  scopeLabel: 'all recordings for Ada',
  error: null,
});

function Follower({
  client,
  onEnd,
}: {
  client: ReturnType<typeof createApiClient>;
  onEnd: (job: DeletionJob) => void;
}) {
  const job = useDeletionJob('job-1', onEnd, client);
  return <output aria-label="Job">{job === null ? 'none' : `${job.status} ${job.processedItems}`}</output>;
}

function follow(answers: Route[]) {
  const fake = routedFetch({ [KEY]: answers });
  const client = createApiClient({ origin: 'http://service', fetch: fake.fetch });
  const onEnd = vi.fn();
  const view = render(<Follower client={client} onEnd={onEnd} />);
  return { ...fake, onEnd, view, asked: () => fake.count(KEY) };
}

async function tick(ms: number) {
  await act(async () => {
    vi.advanceTimersByTime(ms);
  });
  await settle();
}

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
});

describe('following a deletion job', () => {
  it('asks at once, then every two seconds, and shows each answer', async () => {
    const { asked } = follow([() => json(200, state('Queued', 0)), () => json(200, state('Running', 500))]);
    await settle();
    expect(asked()).toBe(1);
    expect(screen.getByLabelText('Job').textContent).toBe('Queued 0');
    await tick(JOB_POLL_MS - 1);
    expect(asked()).toBe(1);
    await tick(1);
    expect(asked()).toBe(2);
    expect(screen.getByLabelText('Job').textContent).toBe('Running 500');
    await tick(JOB_POLL_MS);
    expect(asked()).toBe(3);
  });

  it('ignores failed asks and tries again at the next tick', async () => {
    const { asked, onEnd } = follow([
      () => json(503, { message: 'Busy.' }),
      () => Promise.reject(new TypeError('offline')),
      () => json(200, state('Running', 200)),
    ]);
    await settle();
    expect(screen.getByLabelText('Job').textContent).toBe('none');
    await tick(JOB_POLL_MS);
    await tick(JOB_POLL_MS);
    expect(asked()).toBe(3);
    expect(screen.getByLabelText('Job').textContent).toBe('Running 200');
    expect(onEnd).not.toHaveBeenCalled();
  });

  it.each(['Completed', 'Failed'])('stops at "%s" and tells the page once', async (status) => {
    const { asked, onEnd } = follow([() => json(200, state('Running', 500)), () => json(200, state(status, 700))]);
    await settle();
    await tick(JOB_POLL_MS);
    expect(onEnd).toHaveBeenCalledTimes(1);
    expect(onEnd.mock.calls[0]?.[0]).toMatchObject({ status, processedItems: 700 });
    await tick(JOB_POLL_MS * 5);
    expect(asked()).toBe(2);
    expect(onEnd).toHaveBeenCalledTimes(1);
  });

  it('a job the service no longer knows ends as failed with what was seen of it', async () => {
    const { asked, onEnd } = follow([
      () => json(200, state('Running', 400)),
      () => json(404, { message: 'The deletion job was not found.' }),
    ]);
    await settle();
    await tick(JOB_POLL_MS);
    expect(onEnd).toHaveBeenCalledTimes(1);
    expect(onEnd.mock.calls[0]?.[0]).toEqual({
      status: 'Failed',
      processedItems: 400,
      totalItems: 1000,
      bytesFreed: 4000,
      scopeLabel: 'all recordings for Ada',
      error: JOB_UNKNOWN,
    });
    await tick(JOB_POLL_MS * 3);
    expect(asked()).toBe(2);
  });

  it('stops asking when the view that follows it goes away', async () => {
    const { asked, view, onEnd } = follow([() => json(200, state('Running', 100))]);
    await settle();
    view.unmount();
    await tick(JOB_POLL_MS * 3);
    expect(asked()).toBe(1);
    expect(onEnd).not.toHaveBeenCalled();
  });
});
