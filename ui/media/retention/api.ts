// The service calls of retention and bulk deletion. Each wrapper raises an
// ApiError with the service's message, else its own fixed failure text; the
// two 409 answers are read as answers: a policy's impact and a changed selection.
import { apiClient } from '../../core/api-client';
import { ApiError } from '../../core/api-error';
import { isFields, member, positiveNumber, text, textOrNone, type Fields } from '../../core/request/fields';
import { callService, type RequestClient } from '../../core/request/service-call';

export const OVERVIEW_FAILED = 'Failed to load retention settings.';
export const SAVE_FAILED = 'Failed to save the retention policy.';
export const PREVIEW_FAILED = 'Failed to count what would be deleted.';
export const BULK_DELETE_FAILED = 'The deletion did not complete.';
export const JOB_FAILED = 'Failed to read the deletion job.';
export const SELECTION_CHANGED = 'The selection changed. Review it and confirm again.';

/** The two kinds, as their paths name them. */
export type RetentionKind = 'recordings' | 'screenshots';

export interface RetentionPolicy {
  enabled: boolean;
  hours: number;
  isDefault: boolean;
  updatedUtc: string | null;
}

export interface StorageTally {
  count: number;
  bytes: number;
}

export interface CleanupRun {
  utc: string;
  removed: number;
  bytes: number;
}

export interface RetentionOverview {
  recordings: RetentionPolicy;
  screenshots: RetentionPolicy;
  recordingStorage: StorageTally;
  screenshotStorage: StorageTally;
  lastRecordingsRun: CleanupRun | null;
  lastScreenshotsRun: CleanupRun | null;
  sweepIntervalMinutes: number;
  pendingStorageDeletions: number;
  pendingStorageBytes: number;
  failingStorageDeletions: number;
}

/** What a stricter policy would delete at the next cleanup. */
export interface PolicyImpact {
  eligibleCount: number;
  eligibleBytes: number;
  bytesEstimated: boolean;
  message: string;
}

export interface PolicyChange {
  enabled: boolean;
  hours: number;
  confirmImmediateDeletion: boolean;
}

/** What a bulk deletion covers; the page that starts it fills it. */
export interface DeletionScope {
  vmId: string;
  /** The human-readable label, e.g. "all screenshots for Ada Lovelace". */
  scope: string;
  fromUtc?: string;
  /** End exclusive. */
  toUtc?: string;
  ids?: readonly string[];
}

export interface DeletionPreview {
  count: number;
  bytes: number;
  bytesEstimated: boolean;
  asOfUtc: string;
}

export type BulkDeletionResult =
  | { outcome: 'Deleted'; count: number; bytes: number }
  | { outcome: 'Queued'; jobId: string }
  | { outcome: 'NothingToDelete' }
  | { outcome: 'SelectionChanged'; count: number; message: string };

export interface DeletionJob {
  /** "Completed" and "Failed" end a job; anything else means it still runs. */
  status: string;
  processedItems: number;
  totalItems: number;
  bytesFreed: number;
  scopeLabel: string;
  error: string | null;
}

export type Client = RequestClient;

const CONFLICT = 409;

function policyOf(value: unknown): RetentionPolicy {
  return {
    enabled: member(value, 'enabled') === true,
    hours: positiveNumber(member(value, 'hours')),
    isDefault: member(value, 'isDefault') === true,
    updatedUtc: textOrNone(member(value, 'updatedUtc')),
  };
}

function tallyOf(value: unknown): StorageTally {
  return { count: positiveNumber(member(value, 'count')), bytes: positiveNumber(member(value, 'bytes')) };
}

function runOf(value: unknown): CleanupRun | null {
  if (!isFields(value)) return null;
  return {
    utc: text(value.utc),
    removed: positiveNumber(value.removed),
    bytes: positiveNumber(value.bytes),
  };
}

export function overviewOf(body: Fields): RetentionOverview {
  return {
    recordings: policyOf(body.recordings),
    screenshots: policyOf(body.screenshots),
    recordingStorage: tallyOf(body.recordingStorage),
    screenshotStorage: tallyOf(body.screenshotStorage),
    lastRecordingsRun: runOf(body.lastRecordingsRun),
    lastScreenshotsRun: runOf(body.lastScreenshotsRun),
    sweepIntervalMinutes: positiveNumber(body.sweepIntervalMinutes),
    pendingStorageDeletions: positiveNumber(body.pendingStorageDeletions),
    pendingStorageBytes: positiveNumber(body.pendingStorageBytes),
    failingStorageDeletions: positiveNumber(body.failingStorageDeletions),
  };
}

export async function fetchRetentionOverview(
  client: Client = apiClient,
  signal?: AbortSignal,
): Promise<RetentionOverview> {
  const reply = await callService(client, '/api/data-retention', OVERVIEW_FAILED, { signal });
  return overviewOf(await reply.object());
}

/** Saves a policy; a 409 is the service's question, answered with the impact (nothing was saved). */
export async function saveRetentionPolicy(
  kind: RetentionKind,
  change: PolicyChange,
  client: Client = apiClient,
): Promise<PolicyImpact | null> {
  const reply = await callService(client, `/api/data-retention/${kind}`, SAVE_FAILED, {
    method: 'PUT',
    body: JSON.stringify(change),
    answers: [CONFLICT],
  });
  if (reply.status !== CONFLICT) return null;
  const body = await reply.object();
  const impact = body.impact;
  return {
    eligibleCount: positiveNumber(member(impact, 'eligibleCount')),
    eligibleBytes: positiveNumber(member(impact, 'eligibleBytes')),
    bytesEstimated: member(impact, 'bytesEstimated') === true,
    message: text(body.message),
  };
}

function scopeBody(scope: DeletionScope): Record<string, unknown> {
  const body: Record<string, unknown> = { vmId: scope.vmId, scope: scope.scope };
  if (scope.fromUtc !== undefined) body.fromUtc = scope.fromUtc;
  if (scope.toUtc !== undefined) body.toUtc = scope.toUtc;
  if (scope.ids !== undefined) body.ids = scope.ids;
  return body;
}

export async function previewDeletion(
  kind: RetentionKind,
  scope: DeletionScope,
  client: Client = apiClient,
): Promise<DeletionPreview> {
  const reply = await callService(client, `/api/${kind}/delete-preview`, PREVIEW_FAILED, {
    method: 'POST',
    body: JSON.stringify(scopeBody(scope)),
  });
  const body = await reply.object();
  const asOfUtc = text(body.asOfUtc);
  // Without the cut-off the deletion could not be held to what was counted.
  if (asOfUtc === '') reply.fail();
  return {
    count: positiveNumber(body.count),
    bytes: positiveNumber(body.bytes),
    bytesEstimated: body.bytesEstimated === true,
    asOfUtc,
  };
}

/** Deletes exactly what the preview counted; a 409 answers that the selection changed meanwhile. */
export async function bulkDelete(
  kind: RetentionKind,
  scope: DeletionScope,
  preview: Pick<DeletionPreview, 'asOfUtc' | 'count'>,
  client: Client = apiClient,
): Promise<BulkDeletionResult> {
  const reply = await callService(client, `/api/${kind}/bulk-delete`, BULK_DELETE_FAILED, {
    method: 'POST',
    body: JSON.stringify({ ...scopeBody(scope), asOfUtc: preview.asOfUtc, expectedCount: preview.count }),
    answers: [CONFLICT],
  });
  if (reply.status === CONFLICT) {
    // Its members have defaults, so a body that cannot be read still means a changed selection.
    const body = await reply.json().catch((error: unknown) => {
      if (error instanceof ApiError) return null;
      throw error;
    });
    return {
      outcome: 'SelectionChanged',
      count: positiveNumber(member(body, 'count')),
      message: textOrNone(member(body, 'message')) ?? SELECTION_CHANGED,
    };
  }
  const body = await reply.object();
  const outcome = body.outcome;
  if (outcome === 'Deleted') {
    return { outcome, count: positiveNumber(body.count), bytes: positiveNumber(body.bytes) };
  }
  if (outcome === 'Queued') {
    const jobId = textOrNone(body.jobId);
    return jobId === null ? reply.fail() : { outcome, jobId };
  }
  return { outcome: 'NothingToDelete' };
}

/** The job's state; an unknown job raises an ApiError with status 404. */
export async function fetchDeletionJob(
  jobId: string,
  client: Client = apiClient,
  signal?: AbortSignal,
): Promise<DeletionJob> {
  const reply = await callService(client, `/api/data-retention/jobs/${encodeURIComponent(jobId)}`, JOB_FAILED, {
    signal,
    withCode: true,
  });
  const body = await reply.object();
  const status = text(body.status);
  if (status === '') reply.fail();
  return {
    status,
    processedItems: positiveNumber(body.processedItems),
    totalItems: positiveNumber(body.totalItems),
    bytesFreed: positiveNumber(body.bytesFreed),
    scopeLabel: text(body.scopeLabel),
    error: textOrNone(body.error),
  };
}
