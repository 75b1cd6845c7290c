// The work calendar's month: its cells by UTC weekday, its worked days and its steps.
import type { CalendarDay } from '../api';
import { formatDuration } from '../display-formats';

export interface Month {
  year: number;
  /** 1 to 12. */
  month: number;
}

export const WEEKDAY_HEADINGS = ['S', 'M', 'T', 'W', 'T', 'F', 'S'] as const;

export function currentUtcMonth(nowMs: number): Month {
  const d = new Date(nowMs);
  return { year: d.getUTCFullYear(), month: d.getUTCMonth() + 1 };
}

export function stepMonth(from: Month, by: 1 | -1): Month {
  const index = from.year * 12 + (from.month - 1) + by;
  return { year: Math.floor(index / 12), month: (index % 12) + 1 };
}

export function sameMonth(a: Month, b: Month): boolean {
  return a.year === b.year && a.month === b.month;
}

export interface CalendarCell {
  /** Day of the month; null for the blanks before the first. */
  day: number | null;
  worked: boolean;
  today: boolean;
  tooltip: string;
}

/** The seconds worked per day of this month, from the days the service listed. */
function workedDays(month: Month, days: readonly CalendarDay[]): Map<number, number> {
  const worked = new Map<number, number>();
  for (const entry of days) {
    const ms = Date.parse(entry.date);
    if (!Number.isFinite(ms)) continue;
    const d = new Date(ms);
    if (d.getUTCFullYear() !== month.year || d.getUTCMonth() + 1 !== month.month) continue;
    worked.set(d.getUTCDate(), (worked.get(d.getUTCDate()) ?? 0) + entry.totalSeconds);
  }
  return worked;
}

export function monthCells(month: Month, days: readonly CalendarDay[], nowMs: number): CalendarCell[] {
  const blanks = new Date(Date.UTC(month.year, month.month - 1, 1)).getUTCDay();
  const length = new Date(Date.UTC(month.year, month.month, 0)).getUTCDate();
  const worked = workedDays(month, days);
  const now = new Date(nowMs);
  const isThisMonth = sameMonth(month, currentUtcMonth(nowMs));
  const cells: CalendarCell[] = Array.from({ length: blanks }, () => ({
    day: null,
    worked: false,
    today: false,
    tooltip: '',
  }));
  for (let day = 1; day <= length; day++) {
    const seconds = worked.get(day);
    cells.push({
      day,
      worked: seconds !== undefined,
      today: isThisMonth && day === now.getUTCDate(),
      tooltip: seconds !== undefined ? `${formatDuration(seconds)} worked` : 'No activity',
    });
  }
  return cells;
}

/** The number of distinct days the service listed. */
export function workedDayCount(days: readonly CalendarDay[]): number {
  return new Set(
    days.map((d) => {
      const ms = Date.parse(d.date);
      return Number.isFinite(ms) ? new Date(ms).toISOString().slice(0, 10) : d.date;
    }),
  ).size;
}

export function workedDaysText(count: number): string {
  return `${count} ${count === 1 ? 'day' : 'days'} worked this month`;
}

export function monthHeading(month: Month, locale?: string): string {
  const name = new Date(Date.UTC(month.year, month.month - 1, 1)).toLocaleDateString(locale, {
    month: 'long',
    timeZone: 'UTC',
  });
  return `${name} ${month.year}`;
}
