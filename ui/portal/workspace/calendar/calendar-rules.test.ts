import { describe, expect, it } from 'vitest';
import { monthCells, monthHeading, stepMonth, workedDayCount, workedDaysText, type Month } from './calendar-rules';

const NOW = Date.parse('2026-12-16T12:00:00Z');

describe('stepping months', () => {
  it.each([
    [{ year: 2027, month: 1 }, -1, { year: 2026, month: 12 }],
    [{ year: 2026, month: 12 }, 1, { year: 2027, month: 1 }],
    [{ year: 2026, month: 6 }, 1, { year: 2026, month: 7 }],
    [{ year: 2026, month: 6 }, -1, { year: 2026, month: 5 }],
  ] as [Month, 1 | -1, Month][])('%j by %s is %j', (from, by, to) => {
    expect(stepMonth(from, by)).toEqual(to);
  });
});

describe('month cells', () => {
  it.each([
    // UTC weekdays of the first: 1 Dec 2026 is a Tuesday, 1 Feb 2026 a Sunday, 1 Jan 2028 a Saturday.
    ['December 2026', { year: 2026, month: 12 }, 2, 31],
    ['February 2026', { year: 2026, month: 2 }, 0, 28],
    ['February 2028 (leap year)', { year: 2028, month: 2 }, 2, 29],
    ['January 2028', { year: 2028, month: 1 }, 6, 31],
    ['April 2026', { year: 2026, month: 4 }, 3, 30],
  ])('%s: blanks by the UTC weekday of the first, then its days', (_name, month, blanks, length) => {
    const cells = monthCells(month, [], NOW);
    expect(cells.filter((c) => c.day === null)).toHaveLength(blanks);
    expect(cells.slice(0, blanks).every((c) => c.day === null)).toBe(true);
    expect(cells.slice(blanks).map((c) => c.day)).toEqual(Array.from({ length }, (_, i) => i + 1));
  });

  it('marks worked days by their UTC date, with the worked time, and today only in this month', () => {
    const days = [
      { date: '2026-12-01T00:00:00Z', totalSeconds: 3725 },
      // Late on the 15th in UTC is still the 15th, whatever the local zone says.
      { date: '2026-12-15T23:30:00Z', totalSeconds: 61 },
      { date: '2026-11-30T23:59:00Z', totalSeconds: 500 },
    ];
    const cells = monthCells({ year: 2026, month: 12 }, days, NOW).filter((c) => c.day !== null);
    expect(cells.filter((c) => c.worked).map((c) => [c.day, c.tooltip])).toEqual([
      [1, '1h 2m worked'],
      [15, '1m 1s worked'],
    ]);
    expect(cells.find((c) => c.day === 2)?.tooltip).toBe('No activity');
    expect(cells.filter((c) => c.today).map((c) => c.day)).toEqual([16]);
    expect(monthCells({ year: 2026, month: 11 }, [], NOW).some((c) => c.today)).toBe(false);
  });

  it.each([
    [[], '0 days worked this month'],
    [[{ date: '2026-12-01T00:00:00Z', totalSeconds: 1 }], '1 day worked this month'],
    [
      [
        { date: '2026-12-01T00:00:00Z', totalSeconds: 1 },
        { date: '2026-12-01T08:00:00Z', totalSeconds: 1 },
        { date: '2026-12-02T00:00:00Z', totalSeconds: 1 },
      ],
      '2 days worked this month',
    ],
  ])('the footer counts distinct days: %j', (days, text) => {
    expect(workedDaysText(workedDayCount(days))).toBe(text);
  });

  it('heads the month with its name and year in UTC', () => {
    expect(monthHeading({ year: 2026, month: 12 }, 'en-GB')).toBe('December 2026');
    expect(monthHeading({ year: 2027, month: 1 }, 'en-GB')).toBe('January 2027');
  });
});
