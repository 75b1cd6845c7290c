// Which machines the grid shows: connected ones first, one page at a time.
import type { Workstation } from '../../console/workstations/workstation';

export const TILES_PER_PAGE_CHOICES = [1, 2, 4, 5] as const;
export type TilesPerPage = (typeof TILES_PER_PAGE_CHOICES)[number];
export const DEFAULT_TILES_PER_PAGE: TilesPerPage = 5;

/** Connected machines first; each group keeps the list's order. */
export function tileOrder<T extends Pick<Workstation, 'status'>>(machines: readonly T[]): T[] {
  const connected = machines.filter((machine) => machine.status === 'connected');
  const others = machines.filter((machine) => machine.status !== 'connected');
  return [...connected, ...others];
}

export function pageCount(total: number, perPage: number): number {
  return Math.max(1, Math.ceil(total / perPage));
}

/** The page index as shown: never past the last page. */
export function shownPageIndex(index: number, total: number, perPage: number): number {
  return Math.min(Math.max(0, index), pageCount(total, perPage) - 1);
}

export function pageSlice<T>(ordered: readonly T[], index: number, perPage: number): T[] {
  const shown = shownPageIndex(index, ordered.length, perPage);
  return ordered.slice(shown * perPage, (shown + 1) * perPage);
}

/** The pager is there only when one page cannot hold every machine. */
export function pagerShown(total: number, perPage: number): boolean {
  return total > perPage;
}

export function pagerText(index: number, perPage: number, total: number): string {
  const first = index * perPage + 1;
  const last = Math.min((index + 1) * perPage, total);
  return `${first}–${last} of ${total}`;
}
