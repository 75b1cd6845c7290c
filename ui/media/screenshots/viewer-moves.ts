// Moving through the screenshots one at a time, across page boundaries.
import { formatCount } from '../../core/format/numbers';
import { PAGE_SIZE } from './api';

export type PendingMove = 'first' | 'last';
export type Direction = 'previous' | 'next';

export type ViewerMove =
  | { kind: 'open'; index: number }
  /** Load another page, then open its first or last screenshot. */
  | { kind: 'page'; page: number; pending: PendingMove };

export function lastPageOf(totalCount: number): number {
  return Math.max(1, Math.ceil(totalCount / PAGE_SIZE));
}

/** Where a step goes from the open screenshot at `index` of `shown` on `page`; none at either end. */
export function viewerMove(
  direction: Direction,
  page: number,
  index: number,
  shown: number,
  totalCount: number,
): ViewerMove | null {
  if (direction === 'previous') {
    if (index > 0) return { kind: 'open', index: index - 1 };
    return page > 1 ? { kind: 'page', page: page - 1, pending: 'last' } : null;
  }
  if (index < shown - 1) return { kind: 'open', index: index + 1 };
  return page < lastPageOf(totalCount) ? { kind: 'page', page: page + 1, pending: 'first' } : null;
}

/** "101 of 250": the open screenshot's place among all of them. */
export function viewerPosition(page: number, index: number, totalCount: number): string {
  return `${formatCount((page - 1) * PAGE_SIZE + index + 1)} of ${formatCount(totalCount)}`;
}

/** The screenshot a pending move opens on a freshly loaded page; none closes the viewer. */
export function pendingTarget<T extends { id: string }>(pending: PendingMove, items: readonly T[]): string | null {
  const target = pending === 'first' ? items[0] : items[items.length - 1];
  return target?.id ?? null;
}
