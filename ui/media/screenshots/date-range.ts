// Dates as the filter bar holds them ("2026-12-15", local calendar) and the
// instants a day or a range of days is sent as.
import type { UtcRange } from './api';

const DATE_TEXT = /^(\d{4})-(\d{2})-(\d{2})$/;

/** Local midnight at the start of the date, moved by whole days; null for a text that is no date. */
function localMidnight(date: string, addDays = 0): Date | null {
  const match = DATE_TEXT.exec(date);
  if (!match) return null;
  const midnight = new Date(Number(match[1]), Number(match[2]) - 1, Number(match[3]) + addDays);
  return Number.isNaN(midnight.getTime()) ? null : midnight;
}

/** The local calendar date of an instant in the filter's form. */
export function localDateText(at: Date): string {
  const pad = (n: number) => String(n).padStart(2, '0');
  return `${at.getFullYear()}-${pad(at.getMonth() + 1)}-${pad(at.getDate())}`;
}

/** From the start of From to the start of the day after To; none unless both are set and in order. */
export function appliedRange(from: string, to: string): UtcRange | null {
  if (from === '' || to === '' || from > to) return null;
  const start = localMidnight(from);
  const end = localMidnight(to, 1);
  if (start === null || end === null) return null;
  return { fromUtc: start.toISOString(), toUtc: end.toISOString() };
}

/** One local day, midnight to midnight: 23 or 25 hours when the clocks change. */
export function dayRange(date: string): UtcRange | null {
  return appliedRange(date, date);
}

// A calendar date names the same day in every zone: it is written as noon UTC in UTC.
const longDateFormat = new Intl.DateTimeFormat(undefined, {
  weekday: 'long',
  year: 'numeric',
  month: 'long',
  day: 'numeric',
  timeZone: 'UTC',
});

/** "Tuesday, December 15, 2026" in the computer's locale; the text itself when it is no date. */
export function longDate(date: string): string {
  const match = DATE_TEXT.exec(date);
  if (!match) return date;
  const noon = Date.UTC(Number(match[1]), Number(match[2]) - 1, Number(match[3]), 12);
  return Number.isNaN(noon) ? date : longDateFormat.format(noon);
}

/** Minutes east of UTC at that instant: UTC+1 gives 60. */
export function utcOffsetMinutes(at: Date): number {
  const offset = -at.getTimezoneOffset();
  return offset === 0 ? 0 : offset;
}
