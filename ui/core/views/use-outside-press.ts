// Closing what is open: a press anywhere outside the given elements, and Escape.
import { useEffect, type RefObject } from 'react';

/**
 * Calls `onOutside` for a press anywhere outside the given elements while `active`, and for
 * Escape unless the caller handles Escape itself (`escape: false`).
 */
export function useOutsidePress(
  active: boolean,
  refs: readonly RefObject<HTMLElement | null>[],
  onOutside: () => void,
  { escape = true }: { escape?: boolean } = {},
) {
  useEffect(() => {
    if (!active) return;
    const press = (event: PointerEvent) => {
      const target = event.target as Node | null;
      if (refs.some((ref) => ref.current && target && ref.current.contains(target))) return;
      onOutside();
    };
    const key = (event: KeyboardEvent) => {
      if (event.key === 'Escape') onOutside();
    };
    document.addEventListener('pointerdown', press);
    if (escape) document.addEventListener('keydown', key);
    return () => {
      document.removeEventListener('pointerdown', press);
      document.removeEventListener('keydown', key);
    };
  }, [active, refs, onOutside, escape]);
}
