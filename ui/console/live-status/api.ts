// The break summary call of the status side of the hub.
import { finiteNumber as count } from '../../core/request/fields';
import { callForJson, type RequestClient } from '../../core/request/service-call';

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
  client: RequestClient,
  now: Date,
  signal?: AbortSignal,
): Promise<Map<string, BreakSummaryEntry>> {
  return readBreakSummary(await callForJson(client, breakSummaryPath(now), BREAK_SUMMARY_FAILED, { signal }));
}
