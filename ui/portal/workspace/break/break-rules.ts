// What the break card and the status bell make of a break record and the clock.
import type { BreakRecord } from '../api';
import { formatTimer } from '../display-formats';

export const BREAK_LENGTHS_MINUTES = [5, 15, 30, 60] as const;
export const DEFAULT_BREAK_MINUTES = 15;

/** A record counts as a break only while it has not ended. */
export function isOnBreak(record: BreakRecord | null): record is BreakRecord {
  return record !== null && (record.endedUtc === null || record.endedUtc === '');
}

/** Whole seconds since the start; a start in the future counts as none. */
export function elapsedSeconds(record: BreakRecord, nowMs: number): number {
  const started = Date.parse(record.startedUtc);
  if (!Number.isFinite(started)) return 0;
  return Math.max(0, Math.floor((nowMs - started) / 1000));
}

export function plannedSeconds(record: BreakRecord, chosenMinutes: number): number {
  return record.plannedDurationSeconds ?? chosenMinutes * 60;
}

export function plannedMinutes(planned: number): number {
  return Math.round(planned / 60);
}

export interface BreakTimerView {
  timer: string;
  over: boolean;
  /** 0 to 1. */
  fill: number;
  line: string;
}

export function breakTimerView(elapsed: number, planned: number): BreakTimerView {
  const over = elapsed > planned;
  const minutes = plannedMinutes(planned);
  return {
    timer: formatTimer(elapsed),
    over,
    fill: planned > 0 ? Math.min(1, elapsed / planned) : 1,
    line: over
      ? `Over your planned ${minutes} min · screen keeps recording`
      : `of ${minutes} min · screen keeps recording`,
  };
}
