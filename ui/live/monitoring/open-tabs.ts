// The tabs view's open tabs: kept in the preference store as a JSON list of
// machine ids, read once when the view opens and written after every change.
import type { GuardedStore } from '../../core/storage';

export const OPEN_TABS_KEY = 'varnelpro.live.openTabs';

/** The stored ids that are still in the fleet; anything unreadable counts as none. */
export function readOpenTabs(store: GuardedStore, fleetIds: ReadonlySet<string>): string[] {
  const stored = store.read(OPEN_TABS_KEY);
  if (stored === null) return [];
  let parsed: unknown;
  try {
    parsed = JSON.parse(stored);
  } catch {
    return [];
  }
  if (!Array.isArray(parsed)) return [];
  const kept: string[] = [];
  for (const id of parsed) {
    if (typeof id === 'string' && fleetIds.has(id) && !kept.includes(id)) kept.push(id);
  }
  return kept;
}

export function writeOpenTabs(store: GuardedStore, ids: readonly string[]): void {
  store.write(OPEN_TABS_KEY, JSON.stringify(ids));
}

/** Appends the id when it is not open yet; the tabs keep their opening order. */
export function withTabOpened(open: readonly string[], id: string): string[] {
  return open.includes(id) ? [...open] : [...open, id];
}

export function withTabClosed(open: readonly string[], id: string): string[] {
  return open.filter((openId) => openId !== id);
}

/** The active tab: the one chosen while it is open, else the first open tab, else none. */
export function activeTab(chosen: string | null, open: readonly string[]): string | null {
  if (chosen !== null && open.includes(chosen)) return chosen;
  return open[0] ?? null;
}
