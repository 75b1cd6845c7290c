// Keeps the chat and the call control clear of the controls bar, whose height changes as its
// buttons wrap in a narrower window.
import { useEffect, type RefObject } from 'react';

/** Space between the bar's top and what sits above it, in CSS pixels. */
const GAP = 12;

export function useBarClearance(root: RefObject<HTMLElement | null>, bar: RefObject<HTMLElement | null>): void {
  useEffect(() => {
    const stage = root.current;
    const controls = bar.current;
    if (!stage || !controls || typeof ResizeObserver === 'undefined') return;
    const place = () => {
      const bottom = stage.getBoundingClientRect().bottom - controls.getBoundingClientRect().top;
      stage.style.setProperty('--vt-stream-over-bar', `${Math.ceil(bottom + GAP)}px`);
    };
    place();
    const observer = new ResizeObserver(place);
    observer.observe(controls);
    observer.observe(stage);
    return () => observer.disconnect();
  }, [root, bar]);
}
