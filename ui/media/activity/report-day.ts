// The report tab's day: today's date in UTC at most, and the break text of its line.
import { reportDuration } from './durations';

/** Today's date in UTC, as YYYY-MM-DD. */
export function utcToday(now: Date): string {
  return now.toISOString().slice(0, 10);
}

/** A day the field may hold: a real YYYY-MM-DD no later than `today`. */
export function isReportDay(day: string, today: string): boolean {
  if (!/^\d{4}-\d{2}-\d{2}$/.test(day)) return false;
  const parsed = new Date(`${day}T00:00:00Z`);
  return !Number.isNaN(parsed.getTime()) && parsed.toISOString().slice(0, 10) === day && day <= today;
}

/** "1 break · 15m", "3 breaks · 1h 5m", or nothing without breaks. */
export function breakText(count: number, seconds: number): string | null {
  if (count <= 0) return null;
  return `${count} break${count === 1 ? '' : 's'} · ${reportDuration(seconds)}`;
}
