import { useEffect, useState } from 'react';

// The pause after the last change to the search before the table moves again.
export const SEARCH_STILL_AFTER_MS = 1_000;

/**
 * Whether the search has stayed the same for a moment. While it is changing, the table holds its
 * pulses still: every keystroke would otherwise start a fresh animation on each new row, and
 * each one makes the next frame larger.
 */
export function useSearchStill(search: string, quietMs = SEARCH_STILL_AFTER_MS): boolean {
  const [seen, setSeen] = useState({ search, still: true });
  // Noticed during the render that shows the new rows, so they are drawn still from the start.
  if (seen.search !== search) setSeen({ search, still: false });
  useEffect(() => {
    if (seen.still) return;
    const timer = setTimeout(() => setSeen((was) => (was === seen ? { ...was, still: true } : was)), quietMs);
    return () => clearTimeout(timer);
  }, [seen, quietMs]);
  return seen.still && seen.search === search;
}
