// The figures of the productivity card and detail: categories, the trend against
// the previous period and the last seven days.
import type { ColourRole } from '../../../core/colour-roles';
import type { CalendarDay, ProductivitySummary } from '../api';

export type CategoryKey = 'productiveSeconds' | 'neutralSeconds' | 'unproductiveSeconds' | 'unknownSeconds';

export interface Category {
  key: CategoryKey;
  label: string;
  role: ColourRole;
}

export const CATEGORIES: readonly Category[] = [
  { key: 'productiveSeconds', label: 'Productive', role: 'green' },
  { key: 'neutralSeconds', label: 'Neutral', role: 'blue' },
  { key: 'unproductiveSeconds', label: 'Unproductive', role: 'red' },
  { key: 'unknownSeconds', label: 'Uncategorised', role: 'gray3' },
];

export const PERIODS = [
  { days: 1, label: 'Today' },
  { days: 7, label: 'This week' },
  { days: 30, label: 'Last 30 days' },
] as const;

export type PeriodDays = (typeof PERIODS)[number]['days'];
export const DEFAULT_PERIOD: PeriodDays = 7;

export function productivityTitle(days: number): string {
  return days === 1 ? 'Productivity · today' : `Productivity · ${days} days`;
}

export interface Segment {
  category: Category;
  seconds: number;
  /** Share of the total, 0 to 1. */
  width: number;
}

/** A segment per category with time; a total of 0 counts as 1. */
export function categorySegments(summary: ProductivitySummary): Segment[] {
  const total = summary.totalSeconds > 0 ? summary.totalSeconds : 1;
  return CATEGORIES.filter((c) => summary[c.key] > 0).map((category) => ({
    category,
    seconds: summary[category.key],
    width: summary[category.key] / total,
  }));
}

/**
 * The change against the previous period in percent, from the totals of n and
 * 2n days; none when the previous period had no time or nothing changed.
 */
export function trendPercent(totalN: number, total2N: number): number | null {
  const previous = Math.max(0, total2N - totalN);
  if (previous <= 0) return null;
  const trend = Math.round(((totalN - previous) / previous) * 100);
  return trend === 0 ? null : trend;
}

export function trendText(trend: number): string {
  return trend > 0 ? `+${trend}%` : `${trend}%`;
}

export interface UtcDate {
  year: number;
  /** 1 to 12. */
  month: number;
  day: number;
}

export function utcDateOf(ms: number): UtcDate {
  const d = new Date(ms);
  return { year: d.getUTCFullYear(), month: d.getUTCMonth() + 1, day: d.getUTCDate() };
}

const dayKey = (d: UtcDate) => `${d.year}-${d.month}-${d.day}`;

/** The last seven UTC calendar dates, oldest first, ending today. */
export function lastSevenDates(nowMs: number): UtcDate[] {
  const today = utcDateOf(nowMs);
  return Array.from({ length: 7 }, (_, i) => utcDateOf(Date.UTC(today.year, today.month - 1, today.day - 6 + i)));
}

/** The distinct months among the dates, in order. */
export function monthsOf(dates: readonly UtcDate[]): { year: number; month: number }[] {
  const seen = new Map<string, { year: number; month: number }>();
  for (const d of dates) seen.set(`${d.year}-${d.month}`, { year: d.year, month: d.month });
  return [...seen.values()];
}

export interface DayBar {
  date: UtcDate;
  seconds: number;
  /** Percent of the tallest bar, at least 8. */
  height: number;
  today: boolean;
  weekday: string;
}

export function dayBars(dates: readonly UtcDate[], days: readonly CalendarDay[], locale?: string): DayBar[] {
  const totals = new Map<string, number>();
  for (const day of days) {
    const ms = Date.parse(day.date);
    if (!Number.isFinite(ms)) continue;
    const key = dayKey(utcDateOf(ms));
    totals.set(key, (totals.get(key) ?? 0) + day.totalSeconds);
  }
  const seconds = dates.map((d) => totals.get(dayKey(d)) ?? 0);
  const largest = Math.max(1, ...seconds);
  return dates.map((date, i) => ({
    date,
    seconds: seconds[i] as number,
    height: Math.max(8, ((seconds[i] as number) / largest) * 100),
    today: i === dates.length - 1,
    weekday: new Date(Date.UTC(date.year, date.month - 1, date.day)).toLocaleDateString(locale, {
      weekday: 'short',
      timeZone: 'UTC',
    }),
  }));
}
