import { describe, expect, it } from 'vitest';
import { analyticsDuration, reportDuration, sampleDuration } from './durations';
import { periodRange } from './periods';
import { breakText, isReportDay, utcToday } from './report-day';
import { PATTERN_TOO_SHORT, fieldPlaceholder, patternProblem, priorityOf } from './rule-form';
import { sampleTarget } from './sample-link';
import { sharePercent } from './shares';

describe('duration texts', () => {
  it.each([
    [0, '0m'],
    [30, '<1m'],
    [29, '<1m'],
    [90, '1m'],
    [91, '2m'],
    [3599, '60m'],
    [3600, '1h 0m'],
    [3600 * 7 + 25 * 60 + 40, '7h 26m'],
  ])('analytics: %i s reads %s', (seconds, want) => expect(analyticsDuration(seconds)).toBe(want));

  it.each([
    [-4, '0s'],
    [0, '0s'],
    [37.4, '37s'],
    [59.6, '1m 0s'],
    [252, '4m 12s'],
    [3900, '1h 5m'],
  ])('samples: %d s reads %s', (seconds, want) => expect(sampleDuration(seconds)).toBe(want));

  it.each([
    [0, '0m'],
    [59, '0m'],
    [45 * 60, '45m'],
    [7200, '2h'],
    [7200 + 59, '2h'],
    [3 * 3600 + 5 * 60, '3h 5m'],
  ])('reports: %i s reads %s', (seconds, want) => expect(reportDuration(seconds)).toBe(want));
});

describe('shares of the total', () => {
  it.each([
    [0, 0, 0],
    [5, 0, 0],
    [1, 3, 33],
    [2, 3, 67],
    [1, 200, 1],
    [1, 201, 0],
    [50, 100, 50],
  ])('%i of %i is %i %%', (part, whole, want) => expect(sharePercent(part, whole)).toBe(want));
});

describe('analytics periods end now', () => {
  const now = new Date('2026-12-16T08:30:00.000Z');
  it.each([
    ['today', '2026-12-15T08:30:00.000Z'],
    ['week', '2026-12-09T08:30:00.000Z'],
    ['month', '2026-11-16T08:30:00.000Z'],
  ] as const)('%s starts at %s', (id, from) => {
    expect(periodRange(id, now)).toEqual({ fromUtc: from, toUtc: '2026-12-16T08:30:00.000Z' });
  });
});

describe('the rule add row', () => {
  it.each([
    ['', PATTERN_TOO_SHORT],
    ['a', PATTERN_TOO_SHORT],
    ['  a  ', PATTERN_TOO_SHORT],
    ['😀', PATTERN_TOO_SHORT],
    ['ab', null],
    [' devenv ', null],
    ['é😀', null],
  ])('pattern %j: %s', (pattern, want) => expect(patternProblem(pattern)).toBe(want));

  it.each([
    ['0', 0],
    ['12', 12],
    ['-3', -3],
    [' 7 ', 7],
    ['2.9', 2],
    ['', 0],
    ['abc', 0],
    ['1e3x', 0],
  ])('priority entry %j counts as %i', (entry, want) => expect(priorityOf(entry)).toBe(want));

  it('the URL field says the agent does not report it yet', () => {
    expect(fieldPlaceholder('Url')).toBe('not yet reported by the agent');
    expect(fieldPlaceholder('Application')).toBe('e.g. devenv, chrome');
  });
});

describe('the Window / URL cell', () => {
  it.each([
    [
      { url: 'https://github.com/x', windowTitle: 'PR' },
      { kind: 'link', href: 'https://github.com/x' },
    ],
    [
      { url: 'HTTP://example.test/', windowTitle: null },
      { kind: 'link', href: 'HTTP://example.test/' },
    ],
    [
      { url: 'file:///C:/secret.pdf', windowTitle: 'PDF' },
      { kind: 'address', text: 'file:///C:/secret.pdf' },
    ],
    [
      { url: 'javascript:alert(1)', windowTitle: null },
      { kind: 'address', text: 'javascript:alert(1)' },
    ],
    [
      { url: 'www.example.test', windowTitle: null },
      { kind: 'address', text: 'www.example.test' },
    ],
    [
      { url: null, windowTitle: 'Inbox — Outlook' },
      { kind: 'text', text: 'Inbox — Outlook' },
    ],
    [
      { url: null, windowTitle: null },
      { kind: 'text', text: '—' },
    ],
  ])('%j shows %j', (sample, want) => expect(sampleTarget(sample)).toEqual(want));
});

describe('the report day', () => {
  it('today is the UTC date, also where the local date is already tomorrow', () => {
    expect(utcToday(new Date('2026-12-16T23:59:59.000Z'))).toBe('2026-12-16');
    expect(utcToday(new Date('2026-12-17T00:00:00.000Z'))).toBe('2026-12-17');
  });

  it.each([
    ['2026-12-16', true],
    ['2026-12-01', true],
    ['2026-12-17', false],
    ['2027-01-01', false],
    ['2026-02-30', false],
    ['2026-12-1', false],
    ['', false],
  ])('%j may be chosen on 2026-12-16: %s', (day, want) => expect(isReportDay(day, '2026-12-16')).toBe(want));

  it.each([
    [0, 0, null],
    [1, 900, '1 break · 15m'],
    [2, 3900, '2 breaks · 1h 5m'],
  ])('%i breaks of %i s read %j', (count, seconds, want) => expect(breakText(count, seconds)).toBe(want));
});
