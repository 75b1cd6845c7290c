import { describe, expect, it } from 'vitest';
import { formatBytes } from '../../core/format/bytes';
import type { Recording } from './api';
import {
  afterDeletion,
  employeeLabel,
  formatDuration,
  headerCounts,
  lengthAndSize,
  pageAfterEmptyAnswer,
  pruneSelection,
  selectAllState,
  selectedSize,
  type Deleted,
} from './recording-rules';

const recording = (id: string, sizeBytes = 1024, durationSeconds = 300): Recording => ({
  id,
  startedUtc: '2026-12-15T08:00:00Z',
  durationSeconds,
  sizeBytes,
  kind: 'Scheduled',
});

const many = (count: number, sizeBytes: number) =>
  Array.from({ length: count }, (_, i) => recording(`r${i + 1}`, sizeBytes));

describe('a recording length', () => {
  it.each([
    [59.6, '1m 0s'],
    [3600, '1h 0m'],
    [0, '0s'],
    [-5, '0s'],
    [0.4, '0s'],
    [0.5, '1s'],
    [59.4, '59s'],
    [61, '1m 1s'],
    [300, '5m 0s'],
    [3599.5, '1h 0m'],
    [3661, '1h 1m'],
    [90061, '25h 1m'],
    [Number.NaN, '0s'],
    [Number.POSITIVE_INFINITY, '0s'],
  ])('%s seconds read "%s"', (seconds, expected) => {
    expect(formatDuration(seconds)).toBe(expected);
  });

  it('stands with the size after it', () => {
    expect(lengthAndSize(recording('a', 5 * 1024 * 1024, 125))).toBe('2m 5s · 5.0 MB');
  });
});

describe('the owner named in dialogs', () => {
  it.each([
    ['Ada Lovelace', 'Ada Lovelace'],
    ['  Ada  ', 'Ada'],
    ['', 'this employee'],
    ['   ', 'this employee'],
    [null, 'this employee'],
    [undefined, 'this employee'],
  ])('%j reads %j', (name, expected) => {
    expect(employeeLabel(name)).toBe(expected);
  });
});

describe('the counts after the heading', () => {
  const MB = 1024 * 1024;
  it.each([
    ['not loaded yet', 150, null, ''],
    ['nothing stored', 0, [], ''],
    ['page 1 of 150', 150, many(100, MB), ` · 150 · ${formatBytes(100 * MB)} on this page`],
    ['page 2 of 150', 150, many(50, MB), ` · 150 · ${formatBytes(50 * MB)} on this page`],
    ['everything on one page', 3, many(3, MB), ` · 3 · ${formatBytes(3 * MB)}`],
    ['a large total with grouping', 12_345, many(100, MB), ` · 12,345 · ${formatBytes(100 * MB)} on this page`],
  ] as const)('%s', (_name, total, shown, expected) => {
    expect(headerCounts(total, shown)).toBe(expected);
  });

  it('sums the sizes of what is shown', () => {
    expect(headerCounts(2, [recording('a', 1000), recording('b', 24)])).toBe(' · 2 · 1.0 KB');
  });
});

describe('an empty page', () => {
  it.each([
    ['page 2 emptied by deletions goes back to page 1', 2, 0, 100, 1],
    ['page 5 of a list that shrank to 250 goes to page 3', 5, 0, 250, 3],
    ['a page with recordings stays', 2, 50, 150, null],
    ['page 1 stays, there is nowhere before it', 1, 0, 10, null],
    ['an empty list stays', 3, 0, 0, null],
    ['the last page answering empty stays (no loop)', 2, 0, 150, null],
    ['a page beyond the total does not move forward', 2, 0, 1000, null],
  ])('%s', (_name, page, items, total, expected) => {
    expect(pageAfterEmptyAnswer(page, items, total)).toBe(expected);
  });
});

describe('the selection', () => {
  const shown = [recording('a', 100), recording('b', 200), recording('c', 400)];

  it.each([
    ['keeps what the page shows', ['a', 'c'], ['a', 'c']],
    ['drops what the page no longer shows', ['a', 'x', 'y'], ['a']],
    ['empties when nothing is shown', ['x'], []],
  ])('%s', (_name, selected, expected) => {
    expect([...pruneSelection(new Set(selected), shown)].sort()).toEqual(expected);
  });

  it.each([
    [[], 0, 'none'],
    [['b'], 200, 'some'],
    [['a', 'c'], 500, 'some'],
    [['a', 'b', 'c'], 700, 'all'],
    [['a', 'gone'], 100, 'some'],
  ] as const)('%j selected weigh %i bytes and the page reads %s', (selected, size, state) => {
    const set = new Set<string>(selected);
    expect(selectedSize(set, shown)).toBe(size);
    expect(selectAllState(set, shown)).toBe(state);
  });
});

describe('after a deletion', () => {
  it.each<[string, Deleted, string | null, number, boolean, number | null]>([
    ['the playing recording deleted closes the player', ['a'], 'a', 2, true, null],
    ['another recording deleted keeps it open', ['b'], 'a', 2, false, null],
    ['a selection with the playing one closes it', ['b', 'a'], 'a', 1, true, null],
    ['nothing playing', ['a'], null, 3, false, null],
    ['everything closes the player and returns to page 1', 'all', 'z', 3, true, 1],
    ['everything on page 1 reloads it', 'all', null, 1, false, null],
  ])('%s', (_name, deleted, playing, page, closes, goTo) => {
    expect(afterDeletion(deleted, playing, page)).toEqual({ closePlayer: closes, goToPage: goTo });
  });
});
