import { describe, expect, it } from 'vitest';
import type { ConsoleStatus } from '../../console/workstations/workstation';
import { pageCount, pagerShown, pagerText, pageSlice, shownPageIndex, tileOrder } from './grid-paging';

const machine = (id: string, status: ConsoleStatus) => ({ id, status });

describe('the order of the tiles', () => {
  it('puts connected machines first and keeps each group in the list order', () => {
    const list = [
      machine('a', 'offline'),
      machine('b', 'connected'),
      machine('c', 'error'),
      machine('d', 'connected'),
      machine('e', 'connecting'),
      machine('f', 'connected'),
    ];
    expect(tileOrder(list).map((m) => m.id)).toEqual(['b', 'd', 'f', 'a', 'c', 'e']);
  });

  it('leaves the given list as it was', () => {
    const list = [machine('a', 'offline'), machine('b', 'connected')];
    tileOrder(list);
    expect(list.map((m) => m.id)).toEqual(['a', 'b']);
  });
});

describe('paging', () => {
  it.each([
    [0, 5, 1],
    [1, 5, 1],
    [5, 5, 1],
    [6, 5, 2],
    [11, 5, 3],
    [11, 4, 3],
    [12, 4, 3],
    [3, 1, 3],
  ])('%i machines at %i a page make %i pages', (total, perPage, pages) => {
    expect(pageCount(total, perPage)).toBe(pages);
  });

  it.each([
    [0, 11, 5, 0],
    [2, 11, 5, 2],
    [3, 11, 5, 2],
    [9, 11, 5, 2],
    [4, 4, 1, 3],
    [2, 0, 5, 0],
  ])('page index %i with %i machines at %i a page shows page %i', (index, total, perPage, shown) => {
    expect(shownPageIndex(index, total, perPage)).toBe(shown);
  });

  it('shows the slice of the page, capped to the last page', () => {
    const ids = Array.from({ length: 11 }, (_, i) => `m${i + 1}`);
    expect(pageSlice(ids, 0, 5)).toEqual(['m1', 'm2', 'm3', 'm4', 'm5']);
    expect(pageSlice(ids, 2, 5)).toEqual(['m11']);
    expect(pageSlice(ids, 7, 5)).toEqual(['m11']);
    expect(pageSlice(ids, 1, 4)).toEqual(['m5', 'm6', 'm7', 'm8']);
  });

  it.each([
    [0, 5, 11, '1–5 of 11'],
    [1, 5, 11, '6–10 of 11'],
    [2, 5, 11, '11–11 of 11'],
    [1, 4, 6, '5–6 of 6'],
    [0, 1, 2, '1–1 of 2'],
  ])('page %i at %i a page of %i reads "%s"', (index, perPage, total, text) => {
    expect(pagerText(index, perPage, total)).toBe(text);
  });

  it.each([
    [5, 5, false],
    [6, 5, true],
    [2, 1, true],
    [0, 1, false],
  ])('with %i machines at %i a page the pager shows: %s', (total, perPage, shown) => {
    expect(pagerShown(total, perPage)).toBe(shown);
  });
});
