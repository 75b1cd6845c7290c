// What a loaded page of screenshots leads to, and what the selection keeps.
import type { GroupCheckState } from '../../core/views/group-check-box';
import { lastPageOf } from './viewer-moves';

export type LoadOutcome = { kind: 'show' } | { kind: 'goTo'; page: number };

/**
 * A page that came back empty while screenshots remain fell off the end
 * after deletions: go to the last page. Only backwards, so a service that
 * keeps answering empty pages with a total above zero cannot keep us going.
 */
export function loadOutcome(page: number, shown: number, totalCount: number): LoadOutcome {
  if (shown > 0 || totalCount <= 0 || page <= 1) return { kind: 'show' };
  const last = lastPageOf(totalCount);
  return last < page ? { kind: 'goTo', page: last } : { kind: 'show' };
}

/** The selected ids still on the shown page; the same set when nothing went. */
export function keptSelection(selected: ReadonlySet<string>, shownIds: readonly string[]): ReadonlySet<string> {
  const onPage = new Set(shownIds);
  for (const id of selected) {
    if (!onPage.has(id)) return new Set([...selected].filter((kept) => onPage.has(kept)));
  }
  return selected;
}

export type CheckState = GroupCheckState;

/** A group's check box: checked when every id is selected, partly when some are. */
export function checkState(selected: ReadonlySet<string>, ids: readonly string[]): CheckState {
  let count = 0;
  for (const id of ids) if (selected.has(id)) count++;
  if (count === 0) return 'none';
  return count === ids.length ? 'all' : 'some';
}

/** Selects all of the ids, or clears them all when they were all selected. */
export function toggledGroup(selected: ReadonlySet<string>, ids: readonly string[]): ReadonlySet<string> {
  const next = new Set(selected);
  if (checkState(selected, ids) === 'all') for (const id of ids) next.delete(id);
  else for (const id of ids) next.add(id);
  return next;
}

export function toggledOne(selected: ReadonlySet<string>, id: string): ReadonlySet<string> {
  const next = new Set(selected);
  if (!next.delete(id)) next.add(id);
  return next;
}
