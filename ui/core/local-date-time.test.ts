// @vitest-environment node
import { afterAll, describe, expect, it } from 'vitest';
import {
  createLocalDateTimeFormatter,
  DATE_OPTIONS,
  DATE_TIME_OPTIONS,
  formatInstant,
  formatLocalDate,
  parseInstant,
} from './local-date-time';

const ORIGINAL_TZ = process.env['TZ'];
afterAll(() => {
  if (ORIGINAL_TZ === undefined) delete process.env['TZ'];
  else process.env['TZ'] = ORIGINAL_TZ;
});

// Every 7 hours 13 minutes 17 seconds across several years: all hours,
// minutes, days and both sides of the daylight-saving changes.
const INSTANTS = Array.from({ length: 1500 }, (_, i) => Date.UTC(2023, 0, 1) + i * 26_000_000 * 1.0 + i * 997);
INSTANTS.push(Date.UTC(2009, 0, 1), Date.UTC(1999, 11, 31, 23, 59, 59), Date.UTC(2100, 1, 28, 12));

describe.each([
  ['date-time', DATE_TIME_OPTIONS],
  ['date', DATE_OPTIONS],
])('local %s texts match the locale formatter', (_form, options) => {
  const locales = [
    'en-US',
    'en-GB',
    'de-DE',
    'fr-FR',
    'ja-JP',
    'ko-KR',
    'zh-CN',
    'nl-NL',
    'ar-EG',
    'th-TH',
    'fa-IR',
    'ru-RU',
  ];
  const zones = ['UTC', 'America/New_York', 'Asia/Kolkata', 'Australia/Lord_Howe', 'Pacific/Chatham'];
  for (const zone of zones) {
    it.each(locales)(`%s in ${zone}`, (locale) => {
      process.env['TZ'] = zone;
      const intl = new Intl.DateTimeFormat(locale, options);
      const format = createLocalDateTimeFormatter(locale, options);
      const mismatches = INSTANTS.filter((ms) => format(ms) !== intl.format(ms)).map((ms) =>
        new Date(ms).toISOString(),
      );
      expect(mismatches).toEqual([]);
    });
  }
});

describe('the learnt pattern', () => {
  it.each([
    ['en-US', true],
    ['en-GB', true],
    ['de-DE', true],
    ['ja-JP', true],
    ['ko-KR', true],
    ['ar-EG', false],
    ['th-TH', false],
  ])('is used for %s: %s', (locale, learnt) => {
    for (const zone of ['UTC', 'America/New_York', 'Asia/Kolkata']) {
      process.env['TZ'] = zone;
      expect(createLocalDateTimeFormatter(locale).learnt).toBe(learnt);
    }
  });
});

describe('instant texts', () => {
  it.each([
    ['a UTC text', '2026-12-15T08:30:00Z'],
    ['seven fraction digits', '2026-12-15T08:30:00.1234567Z'],
    ['an offset', '2026-12-15T10:30:00+02:00'],
  ])('%s is shown in local time', (_name, text) => {
    process.env['TZ'] = 'UTC';
    const expected = new Intl.DateTimeFormat(undefined, DATE_TIME_OPTIONS).format(Date.UTC(2026, 11, 15, 8, 30, 0));
    expect(formatInstant(text)).toBe(expected);
  });

  it.each(['', 'yesterday', '2026-13-45T99:00:00Z'])('"%s" is not a date', (text) => {
    expect(formatInstant(text)).toBeNull();
    expect(formatLocalDate(text)).toBeNull();
  });
});

describe('the one date form and the one date-time form, in American English', () => {
  // Some Intl versions put a narrow no-break space before the day period.
  const spaced = (text: string) => text.replace(/\u202f/g, ' ');
  it.each([
    ['date-time', '2026-12-15T18:25:00Z', 'en-US', 'Dec 15, 2026, 6:25 PM'],
    ['date-time', '2026-11-05T09:05:59.9Z', 'en-US', 'Nov 5, 2026, 9:05 AM'],
    ['date-time', '2027-01-01T00:00:00Z', 'en-US', 'Jan 1, 2027, 12:00 AM'],
    ['date-time', '2026-12-15T18:25:00Z', 'en-GB', '15 Dec 2026, 18:25'],
    ['date', '2026-11-05T09:05:00Z', 'en-US', 'Nov 5, 2026'],
    ['date', '2026-12-15T23:59:59Z', 'en-US', 'Dec 15, 2026'],
    ['date', '2026-09-30T12:00:00Z', 'de-DE', '30.09.2026'],
  ])('%s of %s in %s reads "%s"', (form, text, locale, shown) => {
    process.env['TZ'] = 'UTC';
    const format = createLocalDateTimeFormatter(locale, form === 'date' ? DATE_OPTIONS : DATE_TIME_OPTIONS);
    expect(spaced(format(parseInstant(text)))).toBe(shown);
    expect(format.learnt).toBe(true);
  });
});

describe('reading instant texts', () => {
  it.each([
    '2026-12-15T08:30:00Z',
    '2026-12-15T08:30:00.1Z',
    '2026-12-15T08:30:00.12Z',
    '2026-12-15T08:30:00.123Z',
    '2026-12-15T08:30:00.1234567Z',
    '2024-02-29T23:59:59.999Z',
    '2000-02-29T00:00:00Z',
    '1970-01-01T00:00:00Z',
    '1969-12-31T23:59:59Z',
    '0099-06-01T00:00:00Z',
    '9999-12-31T23:59:59Z',
    '2026-02-29T00:00:00Z',
    '1900-02-29T00:00:00Z',
    '2026-04-31T00:00:00Z',
    '2026-12-15T24:00:00Z',
    '2026-12-15T23:60:00Z',
    '2026-12-15T23:59:60Z',
    '2026-13-01T00:00:00Z',
    '2026-00-01T00:00:00Z',
    '2026-12-00T00:00:00Z',
    '2026-12-15T08:30:00.Z',
    '2026-12-15T08:30:00.12aZ',
    '2026-12-15T08:30:00,5Z',
    '2026-12-15T08:30:00z',
    '2026-12-15T08:30:00+02:00',
    '2026-12-15T08:30:00',
    '2026-12-15 08:30:00Z',
    '2026-12-15',
    '+002026-12-15T08:30:00Z',
    '2O26-12-15T08:30:00Z',
    '2026-1a-15T08:30:00Z',
    '',
    'yesterday',
  ])('%s reads as Date.parse reads it', (text) => {
    expect(parseInstant(text)).toBe(Date.parse(text));
  });

  it('agrees with Date.parse over many generated instants', () => {
    const mismatches: string[] = [];
    for (let i = 0; i < 3000; i++) {
      const ms = Date.UTC(1990, 0, 1) + i * 14_400_017 * 7 + (i % 1000);
      const text = new Date(ms).toISOString();
      const trimmed = i % 3 === 0 ? text.replace(/\.\d+Z$/, 'Z') : text;
      if (parseInstant(trimmed) !== Date.parse(trimmed)) mismatches.push(trimmed);
    }
    expect(mismatches).toEqual([]);
  });
});
