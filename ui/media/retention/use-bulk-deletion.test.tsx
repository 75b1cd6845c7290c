import '@testing-library/jest-dom/vitest';
import { render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { createApiClient } from '../../core/api-client';
import { json, routedFetch, type Route } from '../../core/testing/fake-fetch';
import type { PageNotice } from '../save-panel/panel-state';
import { PREVIEW_FAILED, type DeletionPreview } from './api';
import { NOTHING_LEFT, useBulkDeletion, type BulkDeletionRequest } from './use-bulk-deletion';

const PREVIEW_PATH = 'POST /api/screenshots/delete-preview';
const DELETE_PATH = 'POST /api/screenshots/bulk-delete';
const AS_OF = '2026-12-16T08:00:00.000Z';

const preview =
  (count: number): Route =>
  () =>
    json(200, { count, bytes: count * 100, bytesEstimated: false, asOfUtc: AS_OF });

const request: BulkDeletionRequest = {
  scope: { vmId: 'vm-1', scope: 'all screenshots for Ada' },
  title: 'Delete all screenshots for Ada',
  describe: (p: DeletionPreview) => ({
    facts: [{ label: 'Screenshots', value: String(p.count) }],
    explanation: 'The screenshot images are permanently deleted.',
  }),
  noun: { singular: 'screenshot', plural: 'screenshots' },
  texts: {
    countFailed: 'Could not count the screenshots.',
    nothingToDelete: 'There are no screenshots to delete there.',
    deleted: ({ count }) => `Deleted ${count} screenshots.`,
    jobCompleted: (job) => `Deleted ${job.processedItems} screenshots.`,
    jobFailed: (job) => `Stopped after ${job.processedItems}: ${job.error ?? 'unknown error'}.`,
  },
};

function Harness({
  client,
  notices,
  reload,
  clearSelection,
}: {
  client: ReturnType<typeof createApiClient>;
  notices: (PageNotice | null)[];
  reload: () => void;
  clearSelection: () => void;
}) {
  const flow = useBulkDeletion({
    kind: 'screenshots',
    setNotice: (notice) => notices.push(notice),
    reload,
    clearSelection,
    client,
  });
  return (
    <>
      <button type="button" onClick={() => void flow.start(request)}>
        Start
      </button>
      <output aria-label="Job">{flow.jobId ?? 'none'}</output>
      {flow.dialog}
      {flow.progress}
    </>
  );
}

async function begin(routes: Record<string, Route | Route[]>) {
  const fake = routedFetch(routes);
  const client = createApiClient({ origin: 'http://service', fetch: fake.fetch });
  const notices: (PageNotice | null)[] = [];
  const reload = vi.fn();
  const clearSelection = vi.fn();
  render(<Harness client={client} notices={notices} reload={reload} clearSelection={clearSelection} />);
  await userEvent.click(screen.getByRole('button', { name: 'Start' }));
  return { ...fake, notices, reload, clearSelection };
}

const lastNotice = (notices: (PageNotice | null)[]) => notices[notices.length - 1];

describe('counting', () => {
  it.each([
    ['a refusal shows its message', () => json(503, { message: 'The service is busy.' }), 'The service is busy.'],
    ['a lost connection shows the call’s text', () => Promise.reject(new TypeError('offline')), PREVIEW_FAILED],
  ] as const)('%s as an error notice and ends the flow', async (_name, answer, text) => {
    const { notices, reload } = await begin({ [PREVIEW_PATH]: answer as Route });
    await waitFor(() => expect(lastNotice(notices)).toEqual({ tone: 'error', text }));
    expect(notices[0]).toBeNull();
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(reload).not.toHaveBeenCalled();
  });

  it('nothing to delete is an info notice and a reload, without a dialog', async () => {
    const { notices, reload, count } = await begin({ [PREVIEW_PATH]: preview(0) });
    await waitFor(() =>
      expect(lastNotice(notices)).toEqual({ tone: 'info', text: 'There are no screenshots to delete there.' }),
    );
    expect(reload).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(count(DELETE_PATH)).toBe(0);
  });
});

describe('confirming', () => {
  it.each([
    [1, 'Delete 1 screenshot', false],
    [24, 'Delete 24 screenshots', false],
    [25, 'Delete 25 screenshots', true],
    [1200, 'Delete 1,200 screenshots', true],
  ] as const)('%i items: "%s", typing the count first: %s', async (n, label, mustType) => {
    await begin({
      [PREVIEW_PATH]: preview(n),
      [DELETE_PATH]: () => json(200, { outcome: 'Deleted', count: n, bytes: 1 }),
    });
    const dialog = await screen.findByRole('dialog', { name: 'Delete all screenshots for Ada' });
    const confirm = screen.getByRole('button', { name: label });
    if (!mustType) {
      expect(dialog.querySelector('input')).toBeNull();
      expect(confirm).toBeEnabled();
      return;
    }
    expect(confirm).toBeDisabled();
    await userEvent.type(screen.getByLabelText(`Type ${n} to confirm`), String(n));
    expect(confirm).toBeEnabled();
  });

  it('sends the scope with the preview’s cut-off and count', async () => {
    const { calls } = await begin({
      [PREVIEW_PATH]: preview(3),
      [DELETE_PATH]: () => json(200, { outcome: 'Deleted', count: 3, bytes: 300 }),
    });
    await userEvent.click(await screen.findByRole('button', { name: 'Delete 3 screenshots' }));
    await waitFor(() => expect(calls.filter((c) => c.method === 'POST')).toHaveLength(2));
    expect(calls[1]?.body).toEqual({
      vmId: 'vm-1',
      scope: 'all screenshots for Ada',
      asOfUtc: AS_OF,
      expectedCount: 3,
    });
  });
});

describe('the answer of the deletion', () => {
  it.each([
    ['deleted at once', { outcome: 'Deleted', count: 3, bytes: 300 }, 'Deleted 3 screenshots.'],
    ['nothing left', { outcome: 'NothingToDelete' }, NOTHING_LEFT],
  ] as const)(
    '%s: the dialog closes, the selection empties, a success notice and a refresh',
    async (_name, body, text) => {
      const { notices, reload, clearSelection } = await begin({
        [PREVIEW_PATH]: preview(3),
        [DELETE_PATH]: () => json(200, body),
      });
      await userEvent.click(await screen.findByRole('button', { name: 'Delete 3 screenshots' }));
      await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
      expect(lastNotice(notices)).toEqual({ tone: 'success', text });
      expect(clearSelection).toHaveBeenCalledTimes(1);
      expect(reload).toHaveBeenCalledTimes(1);
    },
  );

  it('a changed selection reloads and shows the message in the dialog, which stays open and sends the same again', async () => {
    const { reload, calls, clearSelection } = await begin({
      [PREVIEW_PATH]: preview(30),
      [DELETE_PATH]: [() => json(409, {}), () => json(409, { count: 31, message: 'Changed again.' })],
    });
    await userEvent.type(await screen.findByLabelText('Type 30 to confirm'), '30');
    await userEvent.click(screen.getByRole('button', { name: 'Delete 30 screenshots' }));
    expect(await screen.findByText('The selection changed. Review it and confirm again.')).toBeInTheDocument();
    expect(screen.getByRole('dialog')).toBeInTheDocument();
    expect(reload).toHaveBeenCalledTimes(1);
    await userEvent.click(screen.getByRole('button', { name: 'Delete 30 screenshots' }));
    expect(await screen.findByText('Changed again.')).toBeInTheDocument();
    const sent = calls.filter((c) => c.path === '/api/screenshots/bulk-delete').map((c) => c.body);
    expect(sent).toHaveLength(2);
    expect(sent[1]).toEqual(sent[0]);
    expect(clearSelection).not.toHaveBeenCalled();
  });

  it('another failure stays in the dialog', async () => {
    const { notices } = await begin({
      [PREVIEW_PATH]: preview(3),
      [DELETE_PATH]: () => json(500, { message: 'Storage is read-only.' }),
    });
    await userEvent.click(await screen.findByRole('button', { name: 'Delete 3 screenshots' }));
    expect(await screen.findByText('Storage is read-only.')).toBeInTheDocument();
    expect(screen.getByRole('dialog')).toBeInTheDocument();
    expect(notices).toEqual([null]);
  });

  it.each([
    [
      'completed',
      { status: 'Completed', processedItems: 1200, totalItems: 1200, bytesFreed: 9 },
      { tone: 'success', text: 'Deleted 1200 screenshots.' },
    ],
    [
      'failed',
      { status: 'Failed', processedItems: 300, totalItems: 1200, bytesFreed: 9, error: null },
      { tone: 'error', text: 'Stopped after 300: unknown error.' },
    ],
  ] as const)(
    'queued: the job’s progress shows until it has %s, then the page is told and refreshes',
    async (_name, end, notice) => {
      const running = {
        status: 'Running',
        processedItems: 500,
        totalItems: 1200,
        bytesFreed: 0,
        scopeLabel: 'all screenshots for Ada',
      };
      let ended = false;
      const { notices, reload, clearSelection } = await begin({
        [PREVIEW_PATH]: preview(1200),
        [DELETE_PATH]: () => json(202, { outcome: 'Queued', jobId: 'job-7' }),
        'GET /api/data-retention/jobs/job-7': () => json(200, ended ? { ...running, ...end } : running),
      });
      await userEvent.type(await screen.findByLabelText('Type 1200 to confirm'), '1200');
      await userEvent.click(screen.getByRole('button', { name: 'Delete 1,200 screenshots' }));
      await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
      expect(clearSelection).toHaveBeenCalledTimes(1);
      expect(screen.getByLabelText('Job')).toHaveTextContent('job-7');
      const box = await screen.findByText(/500 of 1,200/);
      expect(box.closest('[role="status"]')).toHaveTextContent(
        'Deleting in the background · all screenshots for Ada · 500 of 1,200',
      );
      expect(screen.getByRole('progressbar')).toHaveAttribute('aria-valuenow', '42');
      expect(reload).not.toHaveBeenCalled();
      ended = true;
      await waitFor(() => expect(lastNotice(notices)).toEqual(notice), { timeout: 4000 });
      expect(reload).toHaveBeenCalledTimes(1);
      expect(screen.queryByRole('progressbar')).toBeNull();
      expect(screen.getByLabelText('Job')).toHaveTextContent('none');
    },
  );
});
