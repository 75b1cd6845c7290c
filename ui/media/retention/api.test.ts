import { describe, expect, it } from 'vitest';
import { createApiClient } from '../../core/api-client';
import { ApiError } from '../../core/api-error';
import { json, routedFetch, type Route } from '../../core/testing/fake-fetch';
import {
  BULK_DELETE_FAILED,
  JOB_FAILED,
  OVERVIEW_FAILED,
  PREVIEW_FAILED,
  SAVE_FAILED,
  SELECTION_CHANGED,
  bulkDelete,
  fetchDeletionJob,
  fetchRetentionOverview,
  previewDeletion,
  saveRetentionPolicy,
} from './api';

function service(routes: Record<string, Route | Route[]>) {
  const fake = routedFetch(routes);
  return { client: createApiClient({ origin: 'http://service', fetch: fake.fetch }), ...fake };
}

async function failureOf(promise: Promise<unknown>): Promise<ApiError> {
  const raised = await promise.then(
    () => null,
    (error: unknown) => error,
  );
  expect(raised).toBeInstanceOf(ApiError);
  return raised as ApiError;
}

const SCOPE = { vmId: 'vm-1', scope: 'all screenshots for Ada' };
const PREVIEW = { asOfUtc: '2026-12-16T08:00:00.000Z', count: 1200 };

describe('every call raises its own text when the service gives none', () => {
  it.each([
    [
      'the overview',
      'GET /api/data-retention',
      OVERVIEW_FAILED,
      (c: ReturnType<typeof createApiClient>) => fetchRetentionOverview(c),
    ],
    [
      'saving a policy',
      'PUT /api/data-retention/recordings',
      SAVE_FAILED,
      (c: ReturnType<typeof createApiClient>) =>
        saveRetentionPolicy('recordings', { enabled: true, hours: 24, confirmImmediateDeletion: false }, c),
    ],
    [
      'a preview',
      'POST /api/recordings/delete-preview',
      PREVIEW_FAILED,
      (c: ReturnType<typeof createApiClient>) => previewDeletion('recordings', SCOPE, c),
    ],
    [
      'a bulk deletion',
      'POST /api/screenshots/bulk-delete',
      BULK_DELETE_FAILED,
      (c: ReturnType<typeof createApiClient>) => bulkDelete('screenshots', SCOPE, PREVIEW, c),
    ],
    [
      'a job',
      'GET /api/data-retention/jobs/j-1',
      JOB_FAILED,
      (c: ReturnType<typeof createApiClient>) => fetchDeletionJob('j-1', c),
    ],
  ] as const)('%s', async (_name, key, text, call) => {
    const silent = service({ [key]: () => new Response('oops', { status: 500 }) });
    expect((await failureOf(call(silent.client))).message).toBe(text);
    const telling = service({ [key]: () => json(403, { message: 'Not for you.' }) });
    const refused = await failureOf(call(telling.client));
    expect(refused.message).toBe('Not for you.');
    expect(refused.status).toBe(403);
  });
});

describe('the overview', () => {
  it('reads both policies, the storage, the runs and the queue', async () => {
    const { client } = service({
      'GET /api/data-retention': () =>
        json(200, {
          recordings: { enabled: false, hours: 720, isDefault: true, updatedUtc: null },
          screenshots: { enabled: true, hours: 144, isDefault: false, updatedUtc: '2026-12-01T09:30:00Z' },
          recordingStorage: { count: 40, bytes: 4000 },
          screenshotStorage: { count: 250, bytes: 25000 },
          lastRecordingsRun: null,
          lastScreenshotsRun: { utc: '2026-12-15T08:00:00Z', removed: 12, bytes: 1200 },
          sweepIntervalMinutes: 60,
          pendingStorageDeletions: 3,
          pendingStorageBytes: 300,
          failingStorageDeletions: 1,
        }),
    });
    expect(await fetchRetentionOverview(client)).toEqual({
      recordings: { enabled: false, hours: 720, isDefault: true, updatedUtc: null },
      screenshots: { enabled: true, hours: 144, isDefault: false, updatedUtc: '2026-12-01T09:30:00Z' },
      recordingStorage: { count: 40, bytes: 4000 },
      screenshotStorage: { count: 250, bytes: 25000 },
      lastRecordingsRun: null,
      lastScreenshotsRun: { utc: '2026-12-15T08:00:00Z', removed: 12, bytes: 1200 },
      sweepIntervalMinutes: 60,
      pendingStorageDeletions: 3,
      pendingStorageBytes: 300,
      failingStorageDeletions: 1,
    });
  });
});

describe('saving a policy', () => {
  it('sends the switch, the period and the confirmation; success answers no impact', async () => {
    const { client, calls } = service({ 'PUT /api/data-retention/screenshots': () => json(200, {}) });
    const change = { enabled: true, hours: 24, confirmImmediateDeletion: true };
    expect(await saveRetentionPolicy('screenshots', change, client)).toBeNull();
    expect(calls[0]?.body).toEqual(change);
  });

  it.each([
    [
      'with every member',
      { impact: { eligibleCount: 1200, eligibleBytes: 5000, bytesEstimated: true }, message: 'Confirm.' },
      { eligibleCount: 1200, eligibleBytes: 5000, bytesEstimated: true, message: 'Confirm.' },
    ],
    [
      'without an impact',
      { message: 'Confirm.' },
      { eligibleCount: 0, eligibleBytes: 0, bytesEstimated: false, message: 'Confirm.' },
    ],
  ] as const)('a 409 is the question, answered with its impact: %s', async (_name, body, impact) => {
    const { client } = service({ 'PUT /api/data-retention/recordings': () => json(409, body) });
    expect(
      await saveRetentionPolicy('recordings', { enabled: true, hours: 24, confirmImmediateDeletion: false }, client),
    ).toEqual(impact);
  });
});

describe('counting and deleting', () => {
  it('a preview sends only the parts of the scope that are given', async () => {
    const { client, calls } = service({
      'POST /api/screenshots/delete-preview': () =>
        json(200, { count: 30, bytes: 3000, bytesEstimated: true, asOfUtc: '2026-12-16T08:00:00.000Z' }),
    });
    const scope = { ...SCOPE, fromUtc: '2026-12-15T00:00:00.000Z', toUtc: '2026-12-16T00:00:00.000Z' };
    expect(await previewDeletion('screenshots', scope, client)).toEqual({
      count: 30,
      bytes: 3000,
      bytesEstimated: true,
      asOfUtc: '2026-12-16T08:00:00.000Z',
    });
    expect(calls[0]?.body).toEqual(scope);
    await previewDeletion('screenshots', { vmId: 'vm-1', scope: '2 selected', ids: ['a', 'b'] }, client);
    expect(calls[1]?.body).toEqual({ vmId: 'vm-1', scope: '2 selected', ids: ['a', 'b'] });
  });

  it('a preview without its cut-off fails', async () => {
    const { client } = service({ 'POST /api/recordings/delete-preview': () => json(200, { count: 3, bytes: 1 }) });
    expect((await failureOf(previewDeletion('recordings', SCOPE, client))).message).toBe(PREVIEW_FAILED);
  });

  it.each([
    [
      'deleted at once',
      200,
      { outcome: 'Deleted', count: 12, bytes: 1200 },
      { outcome: 'Deleted', count: 12, bytes: 1200 },
    ],
    ['queued', 202, { outcome: 'Queued', jobId: 'j-9' }, { outcome: 'Queued', jobId: 'j-9' }],
    ['nothing to delete', 200, { outcome: 'NothingToDelete' }, { outcome: 'NothingToDelete' }],
    ['an outcome it does not know', 200, { outcome: 'Skipped' }, { outcome: 'NothingToDelete' }],
    [
      'a changed selection',
      409,
      { count: 7, message: 'Changed meanwhile.' },
      { outcome: 'SelectionChanged', count: 7, message: 'Changed meanwhile.' },
    ],
    [
      'a changed selection without members',
      409,
      {},
      { outcome: 'SelectionChanged', count: 0, message: SELECTION_CHANGED },
    ],
  ] as const)('a bulk deletion %s', async (_name, status, body, result) => {
    const { client, calls } = service({ 'POST /api/recordings/bulk-delete': () => json(status, body) });
    expect(await bulkDelete('recordings', SCOPE, PREVIEW, client)).toEqual(result);
    expect(calls[0]?.body).toEqual({ ...SCOPE, asOfUtc: PREVIEW.asOfUtc, expectedCount: 1200 });
  });

  it('a changed selection whose answer is not JSON keeps the defaults', async () => {
    const { client } = service({ 'POST /api/recordings/bulk-delete': () => new Response('conflict', { status: 409 }) });
    expect(await bulkDelete('recordings', SCOPE, PREVIEW, client)).toEqual({
      outcome: 'SelectionChanged',
      count: 0,
      message: SELECTION_CHANGED,
    });
  });

  it('a queued answer without its job fails', async () => {
    const { client } = service({ 'POST /api/recordings/bulk-delete': () => json(202, { outcome: 'Queued' }) });
    expect((await failureOf(bulkDelete('recordings', SCOPE, PREVIEW, client))).message).toBe(BULK_DELETE_FAILED);
  });
});

describe('a deletion job', () => {
  it('reads its state', async () => {
    const { client, calls } = service({
      'GET /api/data-retention/jobs/j%201': () =>
        json(200, {
          status: 'Failed',
          processedItems: 300,
          totalItems: 1200,
          bytesFreed: 30,
          scopeLabel: 'x',
          error: 'Disk.',
        }),
    });
    expect(await fetchDeletionJob('j 1', client)).toEqual({
      status: 'Failed',
      processedItems: 300,
      totalItems: 1200,
      bytesFreed: 30,
      scopeLabel: 'x',
      error: 'Disk.',
    });
    expect(calls).toHaveLength(1);
  });

  it('an unknown job raises its 404', async () => {
    const { client } = service({
      'GET /api/data-retention/jobs/gone': () => json(404, { message: 'The deletion job was not found.' }),
    });
    const error = await failureOf(fetchDeletionJob('gone', client));
    expect(error.status).toBe(404);
    expect(error.message).toBe('The deletion job was not found.');
  });
});
