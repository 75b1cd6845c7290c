import { useSyncExternalStore } from 'react';

// At 860 units and below the sidebar becomes a drawer.
export const NARROW_QUERY = '(max-width: 860px)';

function query(): MediaQueryList | null {
  return typeof window.matchMedia === 'function' ? window.matchMedia(NARROW_QUERY) : null;
}

function subscribe(listener: () => void): () => void {
  const list = query();
  list?.addEventListener('change', listener);
  return () => list?.removeEventListener('change', listener);
}

export function useNarrowLayout(): boolean {
  return useSyncExternalStore(subscribe, () => query()?.matches ?? false);
}
