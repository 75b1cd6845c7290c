import { useMemo, useSyncExternalStore } from 'react';
import { createObservableStore } from '../../core/observable-store';

// At 860 units and below the sidebar becomes a drawer.
export const NARROW_QUERY = '(max-width: 860px)';

// Asking the media query on every render makes the browser bring the page's
// style up to date each time; the answer is kept and renewed on the query's
// change event.
function narrowLayout() {
  const list = typeof window.matchMedia === 'function' ? window.matchMedia(NARROW_QUERY) : null;
  const store = createObservableStore(list?.matches ?? false);
  return {
    getSnapshot: store.getSnapshot,
    subscribe(listener: () => void): () => void {
      const renew = () => store.set(list?.matches ?? false);
      const stop = store.subscribe(listener);
      list?.addEventListener('change', renew);
      // A change between the first render and this subscription is not lost.
      renew();
      return () => {
        list?.removeEventListener('change', renew);
        stop();
      };
    },
  };
}

export function useNarrowLayout(): boolean {
  const layout = useMemo(narrowLayout, []);
  return useSyncExternalStore(layout.subscribe, layout.getSnapshot);
}
