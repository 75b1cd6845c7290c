import { describe, expect, it } from 'vitest';
import { CARD_GAP, CARD_HEIGHT, enterDelay, gridWindow, OVERSCAN_ROWS } from './machine-grid';

const pitch = CARD_HEIGHT + CARD_GAP;

describe('which rows of the card grid are drawn', () => {
  it.each([
    // count, width, visible top, visible bottom → columns, first row, end row
    ['an empty list', 0, 1500, 0, 900, 4, 0, 0],
    ['a narrow list: one column', 10, 300, 0, 900, 1, 0, 7],
    ['four columns in 1500 units', 5000, 1500, 0, 900, 4, 0, Math.ceil(900 / pitch) + OVERSCAN_ROWS],
    [
      'scrolled far down',
      5000,
      1500,
      100 * pitch,
      100 * pitch + 900,
      4,
      100 - OVERSCAN_ROWS,
      100 + Math.ceil(900 / pitch) + OVERSCAN_ROWS,
    ],
    ['the list still below the visible part', 5000, 1500, -2000, -1300, 4, 0, OVERSCAN_ROWS],
    ['scrolled past the end', 40, 1500, 50 * pitch, 50 * pitch + 900, 4, 10, 10],
  ])('%s', (_, count, width, top, bottom, columns, firstRow, endRow) => {
    const view = gridWindow(count, width, top, bottom);
    expect([view.columns, view.firstRow, view.endRow]).toEqual([columns, firstRow, endRow]);
  });

  it('keeps the height of every row, drawn or not', () => {
    expect(gridWindow(5000, 1500, 0, 900).totalHeight).toBe(1250 * pitch - CARD_GAP);
    expect(gridWindow(5001, 1500, 0, 900).totalHeight).toBe(1251 * pitch - CARD_GAP);
    expect(gridWindow(0, 1500, 0, 900).totalHeight).toBe(0);
  });

  it('draws a screenful of a 5,000-machine fleet, not the fleet', () => {
    const view = gridWindow(5000, 1500, 40 * pitch, 40 * pitch + 900);
    expect((view.endRow - view.firstRow) * view.columns).toBeLessThan(60);
  });
});

describe('appear delay', () => {
  it.each([
    [0, 0],
    [1, 45],
    [14, 630],
    [15, null],
    [400, null],
  ])('card %i: %o ms', (index, delay) => {
    expect(enterDelay(index)).toBe(delay);
  });
});
