// The dashboard's one service call: last week's tracked time by category.
import { apiClient, type ApiClient } from '../../core/api-client';
import { readErrorText } from '../../core/api-error';

export const ACTIVITY_FAILED = 'Failed to load analytics.';
export const SUMMARY_PERIOD_MINUTES = 10080;

export interface ActivitySummary {
  totalSeconds: number;
  productiveSeconds: number;
  neutralSeconds: number;
  unproductiveSeconds: number;
  unknownSeconds: number;
}

function seconds(value: unknown): number {
  return typeof value === 'number' && Number.isFinite(value) && value > 0 ? value : 0;
}

/** GET /api/activity/summary over the seven days up to `now`. */
export async function fetchActivitySummary(
  now: Date,
  client: ApiClient = apiClient,
  signal?: AbortSignal,
): Promise<ActivitySummary> {
  const from = new Date(now.getTime() - SUMMARY_PERIOD_MINUTES * 60_000);
  const query = new URLSearchParams({ fromUtc: from.toISOString(), toUtc: now.toISOString() });
  const response = await client.request(`/api/activity/summary?${query.toString()}`, signal ? { signal } : {});
  if (!response.ok) throw new Error(await readErrorText(response, ACTIVITY_FAILED));
  let body: Record<string, unknown> | null;
  try {
    body = (await response.json()) as Record<string, unknown> | null;
  } catch {
    throw new Error(ACTIVITY_FAILED);
  }
  if (body === null || typeof body !== 'object') throw new Error(ACTIVITY_FAILED);
  return {
    totalSeconds: seconds(body.totalSeconds),
    productiveSeconds: seconds(body.productiveSeconds),
    neutralSeconds: seconds(body.neutralSeconds),
    unproductiveSeconds: seconds(body.unproductiveSeconds),
    unknownSeconds: seconds(body.unknownSeconds),
  };
}
