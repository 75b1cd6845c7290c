import { describe, expect, it } from 'vitest';
import { isLargeTile, tileLayout } from './tile-layout';

describe('the layout of a page of tiles', () => {
  it.each([
    [5, false, 5, 'featured'],
    [5, false, 4, 'columns'],
    [5, true, 5, 'columns'],
    [4, false, 4, 'columns'],
    [2, false, 2, 'columns'],
    [1, false, 1, 'single'],
    [1, true, 1, 'single'],
    [1, false, 0, 'single'],
  ] as const)('%i a page, equal grid %s, %i on the page: %s', (perPage, equal, onPage, layout) => {
    expect(tileLayout(perPage, equal, onPage)).toBe(layout);
  });

  it.each([
    ['featured', [true, true, false, false, false]],
    ['columns', [false, false, false, false, false]],
    ['single', [true]],
  ] as const)('in the %s layout the large tiles are %j', (layout, large) => {
    expect(large.map((_, position) => isLargeTile(layout, position))).toEqual(large);
  });
});
