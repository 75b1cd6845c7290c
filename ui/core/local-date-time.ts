// Local date and date-and-time texts for instants, in the computer's locale:
// every place that shows one uses these two forms. Intl's
// formatter costs microseconds per call, which adds up over a fleet of
// thousands of records; so the locale's pattern is learnt once from Intl and
// then filled from the Date's local fields. The learnt pattern is checked
// against Intl at construction and dropped in favour of Intl on any mismatch.

export type InstantFormatter = (epochMs: number) => string;

/** A formatter, and whether it runs on the learnt pattern (else on Intl). */
export type LocalDateTimeFormatter = InstantFormatter & { readonly learnt: boolean };

/** The one date form: the locale's medium date ("Dec 15, 2026" in American English). */
export const DATE_OPTIONS: Intl.DateTimeFormatOptions = { dateStyle: 'medium' };
/** The one date-and-time form: that date and the hour and minute ("Dec 15, 2026, 6:25 PM"). */
export const DATE_TIME_OPTIONS: Intl.DateTimeFormatOptions = { dateStyle: 'medium', timeStyle: 'short' };

type Field = 'year' | 'month' | 'monthName' | 'day' | 'hour' | 'minute' | 'second' | 'dayPeriod';
type Piece = { literal: string } | { field: Field; pad: boolean };

const LITERAL = 0;
const YEAR = 1;
const MONTH = 2;
const DAY = 3;
const HOUR = 4;
const MINUTE = 5;
const SECOND = 6;
const DAY_PERIOD = 7;
const MONTH_NAME = 8;
const PADDED = 16;
const FIELD_CODES: Record<Field, number> = {
  year: YEAR,
  month: MONTH,
  monthName: MONTH_NAME,
  day: DAY,
  hour: HOUR,
  minute: MINUTE,
  second: SECOND,
  dayPeriod: DAY_PERIOD,
};

const pad2 = (n: number): string => (n < 10 ? '0' + n : String(n));

function compile(format: Intl.DateTimeFormat): InstantFormatter | null {
  const options = format.resolvedOptions();
  if (options.calendar !== 'gregory' || options.numberingSystem !== 'latn') return null;
  // 3 February 2001, 04:05:06 local: every field tells whether it is padded.
  const reference = new Date(2001, 1, 3, 4, 5, 6);
  const pieces: Piece[] = [];
  let twoDigitYear = false;
  const monthNameOf = (month: number): string =>
    format.formatToParts(new Date(2001, month, 3, 4, 5, 6)).find((p) => p.type === 'month')?.value ?? '';
  // Literals are taken from format() itself: some engines put other spaces
  // into formatToParts() than into format() (U+202F before AM/PM).
  const whole = format.format(reference);
  const parts = format.formatToParts(reference);
  if (parts.reduce((length, part) => length + part.value.length, 0) !== whole.length) return null;
  let offset = 0;
  for (const part of parts) {
    const at = offset;
    offset += part.value.length;
    switch (part.type) {
      case 'literal':
        pieces.push({ literal: whole.slice(at, offset) });
        break;
      case 'year':
        if (part.value !== '01' && part.value !== '2001') return null;
        twoDigitYear = part.value === '01';
        pieces.push({ field: 'year', pad: false });
        break;
      case 'month':
        if (part.value !== '2' && part.value !== '02') {
          if (part.value !== monthNameOf(1)) return null;
          pieces.push({ field: 'monthName', pad: false });
          break;
        }
        pieces.push({ field: 'month', pad: part.value.length === 2 });
        break;
      case 'day':
      case 'hour': {
        const single = part.type === 'day' ? '3' : '4';
        if (part.value !== single && part.value !== '0' + single) return null;
        pieces.push({ field: part.type, pad: part.value.length === 2 });
        break;
      }
      case 'minute':
      case 'second':
        if (part.value !== (part.type === 'minute' ? '05' : '06')) return null;
        pieces.push({ field: part.type, pad: true });
        break;
      case 'dayPeriod':
        pieces.push({ field: 'dayPeriod', pad: false });
        break;
      default:
        return null;
    }
  }
  const periodOf = (hour: number): string =>
    format.formatToParts(new Date(2001, 1, 3, hour, 5, 6)).find((p) => p.type === 'dayPeriod')?.value ?? '';
  const monthNames = Array.from({ length: 12 }, (_, month) => monthNameOf(month));
  const am = periodOf(4);
  const pm = periodOf(16);
  const cycle = options.hourCycle ?? 'h23';

  // Flattened for speed: a kind per piece, and its literal text.
  const kinds = pieces.map((piece) =>
    'literal' in piece ? LITERAL : FIELD_CODES[piece.field] + (piece.pad ? PADDED : 0),
  );
  const literals = pieces.map((piece) => ('literal' in piece ? piece.literal : ''));
  const hourOf =
    cycle === 'h12'
      ? (h: number) => h % 12 || 12
      : cycle === 'h11'
        ? (h: number) => h % 12
        : cycle === 'h24'
          ? (h: number) => h || 24
          : (h: number) => h;

  const fast: InstantFormatter = (epochMs) => {
    const d = new Date(epochMs);
    const hours = d.getHours();
    let text = '';
    for (let i = 0; i < kinds.length; i++) {
      const kind = kinds[i] as number;
      const padded = kind >= PADDED;
      let value: number;
      switch (padded ? kind - PADDED : kind) {
        case LITERAL:
          text += literals[i];
          continue;
        case YEAR:
          text += twoDigitYear ? pad2(d.getFullYear() % 100) : String(d.getFullYear());
          continue;
        case DAY_PERIOD:
          text += hours < 12 ? am : pm;
          continue;
        case MONTH_NAME:
          text += monthNames[d.getMonth()];
          continue;
        case MONTH:
          value = d.getMonth() + 1;
          break;
        case DAY:
          value = d.getDate();
          break;
        case HOUR:
          value = hourOf(hours);
          break;
        case MINUTE:
          value = d.getMinutes();
          break;
        default:
          value = d.getSeconds();
      }
      text += padded ? pad2(value) : String(value);
    }
    return text;
  };

  // Every hour of the day, every month, both single- and double-digit days
  // and months, and a two-digit year below ten.
  const probes: number[] = [];
  for (let hour = 0; hour < 24; hour++) probes.push(new Date(2026, 10, 25, hour, 7, 9).getTime());
  for (let month = 0; month < 12; month++) probes.push(new Date(2026, month, 9, 13, 7, 9).getTime());
  probes.push(new Date(2009, 0, 1, 0, 0, 0).getTime(), new Date(2031, 11, 31, 23, 59, 59).getTime());
  for (const probe of probes) if (fast(probe) !== format.format(probe)) return null;
  return fast;
}

/** A formatter for the given locale (the computer's when none is named), of date and time or of the date alone. */
export function createLocalDateTimeFormatter(
  locale?: string,
  options: Intl.DateTimeFormatOptions = DATE_TIME_OPTIONS,
): LocalDateTimeFormatter {
  const format = new Intl.DateTimeFormat(locale, options);
  const learnt = compile(format);
  if (learnt) return Object.assign(learnt, { learnt: true });
  return Object.assign((epochMs: number) => format.format(epochMs), { learnt: false });
}

const DAYS_IN_MONTH = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];

function twoDigits(text: string, at: number): number {
  const a = text.charCodeAt(at) - 48;
  const b = text.charCodeAt(at + 1) - 48;
  return a >= 0 && a <= 9 && b >= 0 && b <= 9 ? a * 10 + b : -1;
}

/**
 * Milliseconds since the epoch of an instant text, or NaN. The service's form
 * ("2026-12-15T08:30:00Z", with or without a fraction) is read by hand, which
 * is several times cheaper than Date.parse; anything else goes to Date.parse.
 */
export function parseInstant(text: string): number {
  const n = text.length;
  if (
    n < 20 ||
    text.charCodeAt(n - 1) !== 90 || // Z
    text.charCodeAt(4) !== 45 || // -
    text.charCodeAt(7) !== 45 ||
    text.charCodeAt(10) !== 84 || // T
    text.charCodeAt(13) !== 58 || // :
    text.charCodeAt(16) !== 58
  ) {
    return Date.parse(text);
  }
  const century = twoDigits(text, 0);
  const yy = twoDigits(text, 2);
  const month = twoDigits(text, 5);
  const day = twoDigits(text, 8);
  const hour = twoDigits(text, 11);
  const minute = twoDigits(text, 14);
  const second = twoDigits(text, 17);
  if (century < 0 || yy < 0 || month < 1 || month > 12 || day < 1) return Date.parse(text);
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return Date.parse(text);
  const year = century * 100 + yy;
  const leap = year % 4 === 0 && (year % 100 !== 0 || year % 400 === 0);
  if (day > (month === 2 && leap ? 29 : (DAYS_IN_MONTH[month - 1] as number))) return Date.parse(text);
  let ms = 0;
  if (n > 20) {
    // A fraction: a full stop and at least one digit; milliseconds are its first three.
    if (text.charCodeAt(19) !== 46 || n < 22) return Date.parse(text);
    let scale = 100;
    for (let i = 20; i < n - 1; i++) {
      const digit = text.charCodeAt(i) - 48;
      if (digit < 0 || digit > 9) return Date.parse(text);
      if (scale >= 1) {
        ms += digit * scale;
        scale /= 10;
      }
    }
  }
  // Date.UTC reads years 0 to 99 as 1900 to 1999.
  return year < 100 ? Date.parse(text) : Date.UTC(year, month - 1, day, hour, minute, second, ms);
}

let sharedDateTime: InstantFormatter | null = null;
let sharedDate: InstantFormatter | null = null;

/** The local date and time of an instant's ISO text; null when the text is not a date. */
export function formatInstant(text: string): string | null {
  const ms = parseInstant(text);
  if (Number.isNaN(ms)) return null;
  sharedDateTime ??= createLocalDateTimeFormatter();
  return sharedDateTime(ms);
}

/** The local date of an instant's ISO text; null when the text is not a date. */
export function formatLocalDate(text: string): string | null {
  const ms = parseInstant(text);
  if (Number.isNaN(ms)) return null;
  sharedDate ??= createLocalDateTimeFormatter(undefined, DATE_OPTIONS);
  return sharedDate(ms);
}
