// The dashboard's one service call: last week's tracked time by category.
import { apiClient, type ApiClient } from '../../core/api-client';
import { readActivitySplit, type ActivitySplit } from '../../core/activity-split';
import { callService } from '../../core/request/service-call';

export const ACTIVITY_FAILED = 'Failed to load analytics.';
export const SUMMARY_PERIOD_MINUTES = 10080;

export type ActivitySummary = ActivitySplit;

/** GET /api/activity/summary over the seven days up to `now`. */
export async function fetchActivitySummary(
  now: Date,
  client: ApiClient = apiClient,
  signal?: AbortSignal,
): Promise<ActivitySummary> {
  const from = new Date(now.getTime() - SUMMARY_PERIOD_MINUTES * 60_000);
  const query = new URLSearchParams({ fromUtc: from.toISOString(), toUtc: now.toISOString() });
  const reply = await callService(client, `/api/activity/summary?${query.toString()}`, ACTIVITY_FAILED, { signal });
  return readActivitySplit(await reply.object());
}
