import { useSyncExternalStore } from 'react';

// At 860 units and below the sidebar becomes a drawer.
export const NARROW_QUERY = '(max-width: 860px)';

// One list per media source: asking the browser for a new one on every render is not free.
let cached: { source: typeof window.matchMedia; list: MediaQueryList } | null = null;

function query(): MediaQueryList | null {
  const source = typeof window.matchMedia === 'function' ? window.matchMedia : null;
  if (!source) return null;
  if (cached?.source !== source) cached = { source, list: source.call(window, NARROW_QUERY) };
  return cached.list;
}

function subscribe(listener: () => void): () => void {
  const list = query();
  list?.addEventListener('change', listener);
  return () => list?.removeEventListener('change', listener);
}

export function useNarrowLayout(): boolean {
  return useSyncExternalStore(subscribe, () => query()?.matches ?? false);
}
