// The break summary call of the status side of the hub.
import type { ApiClient } from '../../core/api-client';
import { readErrorText } from '../../core/api-error';

export const BREAK_SUMMARY_FAILED = 'Failed to load the break summary.';

/** One machine's breaks today. */
export interface BreakSummaryEntry {
  /** The workstation record's id; `virtualMachineId` on the wire. */
  machineId: string;
  totalBreakSeconds: number;
  breakCount: number;
  onBreak: boolean;
  activeBreakStartedUtc: string | null;
  activeBreakPlannedSeconds: number;
  activeBreakIsOverstay: boolean;
}

/** Local midnight of the day that holds `now`. */
export function localMidnight(now: Date): Date {
  return new Date(now.getFullYear(), now.getMonth(), now.getDate());
}

export function breakSummaryPath(now: Date): string {
  const from = encodeURIComponent(localMidnight(now).toISOString());
  const to = encodeURIComponent(now.toISOString());
  return `/api/breaks/summary?fromUtc=${from}&toUtc=${to}`;
}

function count(value: unknown): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : 0;
}

/** Entries without a machine id are left out; a later entry of the same machine wins. */
export function readBreakSummary(body: unknown): Map<string, BreakSummaryEntry> {
  if (!Array.isArray(body)) throw new Error(BREAK_SUMMARY_FAILED);
  const map = new Map<string, BreakSummaryEntry>();
  for (const item of body as unknown[]) {
    if (item === null || typeof item !== 'object') continue;
    const entry = item as Record<string, unknown>;
    if (typeof entry.virtualMachineId !== 'string' || entry.virtualMachineId === '') continue;
    map.set(entry.virtualMachineId, {
      machineId: entry.virtualMachineId,
      totalBreakSeconds: count(entry.totalBreakSeconds),
      breakCount: count(entry.breakCount),
      onBreak: entry.onBreak === true,
      activeBreakStartedUtc: typeof entry.activeBreakStartedUtc === 'string' ? entry.activeBreakStartedUtc : null,
      activeBreakPlannedSeconds: count(entry.activeBreakPlannedSeconds),
      activeBreakIsOverstay: entry.activeBreakIsOverstay === true,
    });
  }
  return map;
}

export async function loadBreakSummary(
  client: Pick<ApiClient, 'request'>,
  now: Date,
  signal?: AbortSignal,
): Promise<Map<string, BreakSummaryEntry>> {
  const response = await client.request(breakSummaryPath(now), signal ? { signal } : {});
  if (!response.ok) throw new Error(await readErrorText(response, BREAK_SUMMARY_FAILED));
  let body: unknown;
  try {
    body = await response.json();
  } catch {
    throw new Error(BREAK_SUMMARY_FAILED);
  }
  return readBreakSummary(body);
}
