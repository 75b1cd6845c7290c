// A page of screenshots split into local days, and the counts the page shows
// for them.
import { formatCount } from '../../core/format/numbers';
import { parseInstant } from '../../core/local-date-time';
import type { ScreenshotDay, ScreenshotSample } from './api';
import { localDateText } from './date-range';

export interface DaySection {
  /** "2026-12-15", the local calendar date. */
  date: string;
  samples: ScreenshotSample[];
}

export function localDayOf(capturedUtc: string): string {
  const ms = parseInstant(capturedUtc);
  return Number.isNaN(ms) ? '' : localDateText(new Date(ms));
}

/** One section per local date, in the order the dates first appear on the page. */
export function daySections(samples: readonly ScreenshotSample[]): DaySection[] {
  const byDate = new Map<string, DaySection>();
  for (const sample of samples) {
    const date = localDayOf(sample.capturedUtc);
    let section = byDate.get(date);
    if (!section) {
      section = { date, samples: [] };
      byDate.set(date, section);
    }
    section.samples.push(sample);
  }
  return [...byDate.values()];
}

export function daySum(days: readonly ScreenshotDay[]): number {
  return days.reduce((sum, day) => sum + day.count, 0);
}

/** The header's count: the range's total while a range applies, else every day's. */
export function headerCount(rangeApplies: boolean, totalCount: number, days: readonly ScreenshotDay[]): number {
  return rangeApplies ? totalCount : daySum(days);
}

export function screenshotCount(count: number): string {
  return `${formatCount(count)} ${count === 1 ? 'screenshot' : 'screenshots'}`;
}

/** "340 screenshots · 100 shown": the day's count, and how many of them this page holds when not all. */
export function dayCountLine(date: string, shown: number, days: readonly ScreenshotDay[]): string {
  const count = days.find((day) => day.date === date)?.count ?? shown;
  const line = screenshotCount(count);
  return count > shown ? `${line} · ${formatCount(shown)} shown` : line;
}
