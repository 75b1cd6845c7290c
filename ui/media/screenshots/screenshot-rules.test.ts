import { describe, expect, it } from 'vitest';
import type { ScreenshotDay } from './api';
import { categoryColour, caption, applicationFact } from './screenshot-caption';
import { dayCountLine, daySum, headerCount } from './screenshot-days';
import { checkState, keptSelection, loadOutcome, toggledGroup, toggledOne } from './page-load';
import { pendingTarget, viewerMove, viewerPosition } from './viewer-moves';
import { inTimeZone } from '../../core/testing/time-zone';

inTimeZone('UTC');

const DAYS: ScreenshotDay[] = [
  { date: '2026-12-14', count: 340 },
  { date: '2026-12-15', count: 12 },
  { date: '2026-12-16', count: 1 },
];

describe('the header count', () => {
  it.each([
    ['the range total while a range applies', true, 57, DAYS, 57],
    ['the sum of the days without a range', false, 57, DAYS, 353],
    ['zero without days or range', false, 0, [], 0],
  ])('is %s', (_name, rangeApplies, total, days, expected) => {
    expect(headerCount(rangeApplies, total, days)).toBe(expected);
  });

  it('sums the day counts', () => {
    expect(daySum(DAYS)).toBe(353);
  });
});

describe("a day section's count", () => {
  it.each([
    ['a day with more than the page shows', '2026-12-14', 100, '340 screenshots · 100 shown'],
    ['a day shown whole', '2026-12-15', 12, '12 screenshots'],
    ['a single screenshot', '2026-12-16', 1, '1 screenshot'],
    ['a day the summaries miss counts what is shown', '2026-12-20', 3, '3 screenshots'],
    ['a day the summaries miss with one shown', '2026-12-20', 1, '1 screenshot'],
  ])('%s', (_name, date, shown, expected) => {
    expect(dayCountLine(date, shown, DAYS)).toBe(expected);
  });

  it('groups the digits of large counts', () => {
    expect(dayCountLine('d', 100, [{ date: 'd', count: 4321 }])).toBe('4,321 screenshots · 100 shown');
  });
});

describe('viewer moves', () => {
  it.each([
    ['next within a page', 'next', 1, 4, 100, 250, { kind: 'open', index: 5 }],
    ['previous within a page', 'previous', 2, 4, 100, 250, { kind: 'open', index: 3 }],
    [
      'next from the last of page 2 of 3 loads page 3 and its first',
      'next',
      2,
      99,
      100,
      250,
      { kind: 'page', page: 3, pending: 'first' },
    ],
    [
      'previous from the first of page 3 loads page 2 and its last',
      'previous',
      3,
      0,
      50,
      250,
      { kind: 'page', page: 2, pending: 'last' },
    ],
    ['previous from the very first goes nowhere', 'previous', 1, 0, 100, 250, null],
    ['next from the very last goes nowhere', 'next', 3, 49, 50, 250, null],
    ['next from the last of a single page goes nowhere', 'next', 1, 2, 3, 3, null],
    ['next from the last of an exactly full last page goes nowhere', 'next', 2, 99, 100, 200, null],
  ] as const)('%s', (_name, direction, page, index, shown, total, expected) => {
    expect(viewerMove(direction, page, index, shown, total)).toEqual(expected);
  });

  it.each([
    [1, 0, 250, '1 of 250'],
    [2, 0, 250, '101 of 250'],
    [3, 49, 250, '250 of 250'],
    [11, 4, 12345, '1,005 of 12,345'],
  ])('page %i, index %i of %i reads %j', (page, index, total, expected) => {
    expect(viewerPosition(page, index, total)).toBe(expected);
  });

  it.each([
    ['first', ['a', 'b', 'c'], 'a'],
    ['last', ['a', 'b', 'c'], 'c'],
    ['first', [], null],
    ['last', [], null],
  ] as const)('a pending %s on %j opens %s', (pending, ids, expected) => {
    expect(
      pendingTarget(
        pending,
        ids.map((id) => ({ id })),
      ),
    ).toBe(expected);
  });
});

describe('a loaded page', () => {
  it.each([
    ['a page with screenshots is shown', 3, 40, 240, { kind: 'show' }],
    ['an empty first page is shown', 1, 0, 0, { kind: 'show' }],
    ['an empty page with nothing left is shown', 3, 0, 0, { kind: 'show' }],
    ['an empty page 3 after the last of 201 went moves to page 2', 3, 0, 200, { kind: 'goTo', page: 2 }],
    ['an empty page 5 of 120 moves to page 2', 5, 0, 120, { kind: 'goTo', page: 2 }],
    // A service that answers an empty page within its own total must not send us round again.
    ['an empty page within the total stays', 3, 0, 250, { kind: 'show' }],
    ['an empty page before the last stays', 2, 0, 900, { kind: 'show' }],
  ])('%s', (_name, page, shown, total, expected) => {
    expect(loadOutcome(page, shown, total)).toEqual(expected);
  });
});

describe('the selection', () => {
  const set = (...ids: string[]) => new Set(ids);

  it.each([
    ['keeps ids still shown', set('a', 'b'), ['a', 'b', 'c'], ['a', 'b']],
    ['drops ids no longer shown', set('a', 'x', 'b'), ['b', 'c'], ['b']],
    ['empties on a page without them', set('a'), [], []],
  ])('%s', (_name, selected, shown, expected) => {
    expect([...keptSelection(selected, shown)]).toEqual(expected);
  });

  it('stays the same set when nothing is dropped', () => {
    const selected = set('a');
    expect(keptSelection(selected, ['a', 'b'])).toBe(selected);
  });

  it.each([
    ['none selected', set(), ['a', 'b'], 'none'],
    ['some selected', set('a'), ['a', 'b'], 'some'],
    ['all selected', set('a', 'b', 'z'), ['a', 'b'], 'all'],
  ])('a group with %s is %s', (_name, selected, ids, expected) => {
    expect(checkState(selected, ids)).toBe(expected);
  });

  it.each([
    ['selects the rest of a partly selected group', set('a', 'z'), ['a', 'b'], ['a', 'z', 'b']],
    ['clears a fully selected group and keeps the others', set('a', 'b', 'z'), ['a', 'b'], ['z']],
    ['selects an unselected group', set(), ['a', 'b'], ['a', 'b']],
  ])('a group toggle %s', (_name, selected, ids, expected) => {
    expect([...toggledGroup(selected, ids)]).toEqual(expected);
  });

  it('toggles one id on and off', () => {
    expect([...toggledOne(set('a'), 'b')]).toEqual(['a', 'b']);
    expect([...toggledOne(set('a', 'b'), 'a')]).toEqual(['b']);
  });
});

describe('captions and categories', () => {
  it.each([
    [
      'the task label first',
      { taskLabel: 'Quarterly report', applicationName: 'Excel' },
      'Quarterly report',
      'Quarterly report',
    ],
    ['the application without a label', { taskLabel: null, applicationName: 'Excel' }, 'Excel', 'Excel'],
    ['neither', { taskLabel: null, applicationName: null }, 'Screenshot', '—'],
  ])('%s', (_name, named, expectedCaption, expectedFact) => {
    expect(caption(named)).toBe(expectedCaption);
    expect(applicationFact(named)).toBe(expectedFact);
  });

  it.each([
    ['Productive', 'green'],
    ['Neutral', 'blue'],
    ['Unproductive', 'red'],
    ['Idle', 'gray3'],
    ['', 'gray3'],
    ['productive', 'gray3'],
    ['toString', 'gray3'],
  ])('%j is %s', (category, colour) => {
    expect(categoryColour(category)).toBe(colour);
  });
});
