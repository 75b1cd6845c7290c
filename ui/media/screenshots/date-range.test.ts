// Runs in two time zones with daylight saving on different dates: local
// midnights, day grouping and the offset sent must follow the zone.
import { describe, expect, it } from 'vitest';
import { inTimeZone } from '../../core/testing/time-zone';
import type { ScreenshotSample } from './api';
import { appliedRange, dayRange, localDateText, longDate, utcOffsetMinutes } from './date-range';
import { daySections } from './screenshot-days';

function sample(id: string, capturedUtc: string): ScreenshotSample {
  return {
    id,
    capturedUtc,
    screenshotRef: id,
    category: 'Neutral',
    taskLabel: null,
    applicationName: null,
    windowTitle: null,
    url: null,
  };
}

interface Zone {
  zone: string;
  /** From and To around the zone's autumn change, and the instants they are sent as. */
  autumn: { from: string; to: string; fromUtc: string; toUtc: string };
  /** The one day of the spring change, 23 hours long. */
  spring: { date: string; fromUtc: string; toUtc: string };
  /** Offsets in summer and in winter. */
  offsets: [number, number];
  /** 22:30 UTC on 24 October falls on this local date. */
  lateEvening: string;
}

const ZONES: Zone[] = [
  {
    zone: 'Europe/Berlin',
    autumn: {
      from: '2026-10-24',
      to: '2026-10-25',
      fromUtc: '2026-10-23T22:00:00.000Z',
      toUtc: '2026-10-25T23:00:00.000Z',
    },
    spring: { date: '2026-03-29', fromUtc: '2026-03-28T23:00:00.000Z', toUtc: '2026-03-29T22:00:00.000Z' },
    offsets: [120, 60],
    lateEvening: '2026-10-25',
  },
  {
    zone: 'America/New_York',
    autumn: {
      from: '2026-10-31',
      to: '2026-11-01',
      fromUtc: '2026-10-31T04:00:00.000Z',
      toUtc: '2026-11-02T05:00:00.000Z',
    },
    spring: { date: '2026-03-08', fromUtc: '2026-03-08T05:00:00.000Z', toUtc: '2026-03-09T04:00:00.000Z' },
    offsets: [-240, -300],
    lateEvening: '2026-10-24',
  },
];

describe.each(ZONES)('in $zone', (zone) => {
  inTimeZone(zone.zone);

  it('sends a range across the autumn change from local midnight to the midnight after To', () => {
    const { from, to, fromUtc, toUtc } = zone.autumn;
    expect(appliedRange(from, to)).toEqual({ fromUtc, toUtc });
  });

  it('makes the day of the spring change 23 hours long', () => {
    const { date, fromUtc, toUtc } = zone.spring;
    const range = dayRange(date);
    expect(range).toEqual({ fromUtc, toUtc });
    expect(Date.parse(toUtc) - Date.parse(fromUtc)).toBe(23 * 3_600_000);
  });

  it('tells the offset east of UTC in summer and winter', () => {
    expect([
      utcOffsetMinutes(new Date(Date.UTC(2026, 6, 1, 12))),
      utcOffsetMinutes(new Date(Date.UTC(2026, 0, 15, 12))),
    ]).toEqual(zone.offsets);
  });

  it('groups by the local calendar date in the order the dates first appear', () => {
    const sections = daySections([
      sample('a', '2026-10-24T22:30:00Z'),
      sample('b', '2026-10-24T12:00:00Z'),
      sample('c', '2026-10-26T12:00:00Z'),
      sample('d', '2026-10-24T23:59:00Z'),
    ]);
    const byDate = Object.fromEntries(sections.map((s) => [s.date, s.samples.map((x) => x.id)]));
    expect(sections[0]?.date).toBe(zone.lateEvening);
    // Berlin puts a and d on the 25th, apart from b; New York keeps all three on the 24th.
    if (zone.lateEvening === '2026-10-25') {
      expect(sections.map((s) => s.date)).toEqual(['2026-10-25', '2026-10-24', '2026-10-26']);
      expect(byDate['2026-10-25']).toEqual(['a', 'd']);
    } else {
      expect(sections.map((s) => s.date)).toEqual(['2026-10-24', '2026-10-26']);
      expect(byDate['2026-10-24']).toEqual(['a', 'b', 'd']);
    }
  });

  it('reads back its own date text for an instant', () => {
    expect(localDateText(new Date(Date.parse(zone.autumn.fromUtc)))).toBe(zone.autumn.from);
  });
});

describe('which dates make a range', () => {
  inTimeZone('UTC');

  it.each([
    ['From alone', '2026-12-01', '', false],
    ['To alone', '', '2026-12-01', false],
    ['neither', '', '', false],
    ['From after To', '2026-12-02', '2026-12-01', false],
    ['the same day', '2026-12-01', '2026-12-01', true],
    ['From before To', '2026-11-30', '2026-12-01', true],
    ['a text that is no date', 'soon', '2026-12-01', false],
  ])('%s: applies %s', (_name, from, to, applies) => {
    expect(appliedRange(from, to) !== null).toBe(applies);
  });

  it('names a date by weekday, month, day and year, and keeps a text that is no date', () => {
    const expected = new Intl.DateTimeFormat(undefined, {
      weekday: 'long',
      year: 'numeric',
      month: 'long',
      day: 'numeric',
    }).format(new Date(2026, 11, 15));
    expect(longDate('2026-12-15')).toBe(expected);
    expect(expected).toMatch(/2026/);
    expect(longDate('x')).toBe('x');
  });
});
