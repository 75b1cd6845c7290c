import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { pageCount, pageList, Pager, pagerLine } from './pager';

describe('page count', () => {
  it.each([
    [0, 50, 1],
    [1, 50, 1],
    [50, 50, 1],
    [51, 50, 2],
    [1234, 50, 25],
    [10, 0, 1],
  ])('%i rows of %i a page make %i pages', (total, size, count) => {
    expect(pageCount(total, size)).toBe(count);
  });
});

describe('page list', () => {
  it.each([
    ['one page', 1, 1, [1]],
    ['seven pages show all', 4, 7, [1, 2, 3, 4, 5, 6, 7]],
    ['start: page 1 of 20', 1, 20, [1, 2, 3, 4, 'gap', 20]],
    ['start: page 2 of 20', 2, 20, [1, 2, 3, 4, 'gap', 20]],
    ['start: page 3 of 20', 3, 20, [1, 2, 3, 4, 'gap', 20]],
    ['page 4 of 20 leaves the start', 4, 20, [1, 'gap', 3, 4, 5, 'gap', 20]],
    ['middle: page 10 of 20', 10, 20, [1, 'gap', 9, 10, 11, 'gap', 20]],
    ['page 17 of 20 is not yet near the end', 17, 20, [1, 'gap', 16, 17, 18, 'gap', 20]],
    ['end: page 18 of 20', 18, 20, [1, 'gap', 17, 18, 19, 20]],
    ['end: page 20 of 20', 20, 20, [1, 'gap', 17, 18, 19, 20]],
    ['eight pages, page 4: neighbours close the gap to the start', 4, 8, [1, 'gap', 3, 4, 5, 'gap', 8]],
    ['eight pages, page 3', 3, 8, [1, 2, 3, 4, 'gap', 8]],
    ['eight pages, page 6', 6, 8, [1, 'gap', 5, 6, 7, 8]],
    ['eight pages, page 5: not yet near the end', 5, 8, [1, 'gap', 4, 5, 6, 'gap', 8]],
    ['middle: page 5 of 9, gaps of one page still marked', 5, 9, [1, 'gap', 4, 5, 6, 'gap', 9]],
  ] as const)('%s', (_name, current, last, expected) => {
    expect(pageList(current, last)).toEqual(expected);
  });
});

describe('pager line', () => {
  it.each([
    [1, 50, 1234, 'recordings', '1–50 of 1,234 recordings · page 1 of 25'],
    [25, 50, 1234, 'recordings', '1,201–1,234 of 1,234 recordings · page 25 of 25'],
    [2, 1000, 1500, 'events', '1,001–1,500 of 1,500 events · page 2 of 2'],
  ])('page %i of %i-row pages over %i %s', (page, size, total, noun, line) => {
    expect(pagerLine(page, size, total, noun)).toBe(line);
  });
});

describe('pager', () => {
  it.each([
    [50, 50],
    [0, 50],
    [10, 50],
  ])('is hidden with %i rows of %i a page', (total, size) => {
    const { container } = render(
      <Pager page={1} pageSize={size} total={total} noun="rows" position="top" onPageChange={vi.fn()} />,
    );
    expect(container.innerHTML).toBe('');
  });

  it('labels its navigation and page buttons', () => {
    render(<Pager page={2} pageSize={10} total={95} noun="screenshots" position="bottom" onPageChange={vi.fn()} />);
    expect(screen.getByRole('navigation', { name: 'screenshots pages (bottom)' })).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Page 2' }).getAttribute('aria-current')).toBe('page');
    expect(screen.getByRole('button', { name: 'Page 10' })).toBeTruthy();
    expect(screen.getByText('11–20 of 95 screenshots · page 2 of 10')).toBeTruthy();
  });

  it.each([
    ['a numbered page', 5, false, 'Page 6', 6],
    ['the last page', 5, false, 'Page 10', 10],
    ['Next', 5, false, 'Next', 6],
    ['Previous', 5, false, 'Previous', 4],
    ['the current page', 5, false, 'Page 5', null],
    ['Previous on the first page', 1, false, 'Previous', null],
    ['Next on the last page', 10, false, 'Next', null],
    ['a page while busy', 5, true, 'Page 6', null],
    ['Next while busy', 5, true, 'Next', null],
  ] as const)('pressing %s', (_name, page, busy, button, expected) => {
    const onPageChange = vi.fn();
    render(
      <Pager
        page={page}
        pageSize={10}
        total={100}
        noun="rows"
        position="top"
        busy={busy}
        onPageChange={onPageChange}
      />,
    );
    fireEvent.click(screen.getByRole('button', { name: button }));
    if (expected === null) expect(onPageChange).not.toHaveBeenCalled();
    else expect(onPageChange).toHaveBeenCalledWith(expected);
  });
});
