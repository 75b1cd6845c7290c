import { describe, expect, it } from 'vitest';
import type { ProductivitySummary } from '../api';
import {
  categorySegments,
  dayBars,
  lastSevenDates,
  monthsOf,
  productivityTitle,
  trendPercent,
  trendText,
} from './productivity-rules';

const summary = (fields: Partial<ProductivitySummary>): ProductivitySummary => ({
  totalSeconds: 0,
  productiveSeconds: 0,
  neutralSeconds: 0,
  unproductiveSeconds: 0,
  unknownSeconds: 0,
  topApplications: [],
  ...fields,
});

describe('category segments', () => {
  it.each([
    ['a total of 0 has no segments', summary({}), []],
    [
      'only categories with time get a segment, in category order',
      summary({ totalSeconds: 400, unknownSeconds: 100, productiveSeconds: 300 }),
      [
        ['Productive', 0.75],
        ['Uncategorised', 0.25],
      ],
    ],
    [
      'category time without a total is measured against 1',
      summary({ totalSeconds: 0, neutralSeconds: 0.5 }),
      [['Neutral', 0.5]],
    ],
  ])('%s', (_name, s, expected) => {
    expect(categorySegments(s).map((seg) => [seg.category.label, seg.width])).toEqual(expected);
  });

  it.each([
    [1, 'Productivity · today'],
    [7, 'Productivity · 7 days'],
    [30, 'Productivity · 30 days'],
  ])('the card for %s days is titled %s', (days, title) => {
    expect(productivityTitle(days)).toBe(title);
  });
});

describe('the trend against the previous period', () => {
  it.each([
    ['the previous period had no time', 3600, 3600, null],
    ['the longer summary is shorter than the period (no previous time)', 3600, 1200, null],
    ['twice the previous time', 7200, 10800, 100],
    ['half the previous time', 1800, 5400, -50],
    ['no change', 3600, 7200, null],
    ['rounds to whole percent', 1000, 4000, -67],
    ['nothing this period', 0, 500, -100],
  ])('%s', (_name, totalN, total2N, expected) => {
    expect(trendPercent(totalN, total2N)).toBe(expected);
  });

  it.each([
    [12, '+12%'],
    [-5, '-5%'],
  ])('%s reads %s', (trend, text) => {
    expect(trendText(trend)).toBe(text);
  });
});

describe('seven-day bars', () => {
  it.each([
    ['inside a month', '2026-12-16T15:00:00Z', '2026-12-10', [{ year: 2026, month: 12 }]],
    [
      'over a month end',
      '2026-03-02T00:30:00Z',
      '2026-02-24',
      [
        { year: 2026, month: 2 },
        { year: 2026, month: 3 },
      ],
    ],
    [
      'over a year end',
      '2027-01-03T23:59:59Z',
      '2026-12-28',
      [
        { year: 2026, month: 12 },
        { year: 2027, month: 1 },
      ],
    ],
    [
      'over a leap day',
      '2028-03-01T12:00:00Z',
      '2028-02-24',
      [
        { year: 2028, month: 2 },
        { year: 2028, month: 3 },
      ],
    ],
  ])('%s', (_name, now, firstDay, months) => {
    const dates = lastSevenDates(Date.parse(now));
    expect(dates).toHaveLength(7);
    const first = dates[0];
    expect(`${first?.year}-${String(first?.month).padStart(2, '0')}-${String(first?.day).padStart(2, '0')}`).toBe(
      firstDay,
    );
    expect(dates[6]?.day).toBe(new Date(now).getUTCDate());
    expect(monthsOf(dates)).toEqual(months);
  });

  it('takes each bar from its UTC day, floors small bars at 8 % and marks today', () => {
    const dates = lastSevenDates(Date.parse('2026-03-02T10:00:00Z'));
    const bars = dayBars(dates, [
      { date: '2026-02-28T00:00:00Z', totalSeconds: 7200 },
      { date: '2026-03-02T00:00:00Z', totalSeconds: 3600 },
      { date: '2026-03-01T00:00:00Z', totalSeconds: 100 },
      { date: '2026-01-15T00:00:00Z', totalSeconds: 99999 },
    ]);
    expect(bars.map((b) => b.seconds)).toEqual([0, 0, 0, 0, 7200, 100, 3600]);
    expect(bars.map((b) => Math.round(b.height))).toEqual([8, 8, 8, 8, 100, 8, 50]);
    expect(bars.map((b) => b.today)).toEqual([false, false, false, false, false, false, true]);
    expect(bars[6]?.weekday).toBe(
      new Date(Date.UTC(2026, 2, 2)).toLocaleDateString(undefined, { weekday: 'short', timeZone: 'UTC' }),
    );
  });

  it('an empty week gives every bar the floor height', () => {
    const bars = dayBars(lastSevenDates(Date.parse('2026-12-16T10:00:00Z')), []);
    expect(bars.every((b) => b.height === 8 && b.seconds === 0)).toBe(true);
  });
});
