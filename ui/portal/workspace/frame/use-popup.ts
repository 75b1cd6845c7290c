// The open state of a pop-up that closes on Escape and on a press outside its root.
import { useCallback, useEffect, useId, useRef, useState, type KeyboardEvent } from 'react';

export function usePopup<T extends HTMLElement>() {
  const [open, setOpen] = useState(false);
  const root = useRef<T>(null);
  const popupId = useId();
  const close = useCallback(() => setOpen(false), []);

  useEffect(() => {
    if (!open) return;
    const outside = (event: PointerEvent) => {
      if (!root.current?.contains(event.target as Node)) close();
    };
    document.addEventListener('pointerdown', outside);
    return () => document.removeEventListener('pointerdown', outside);
  }, [open, close]);

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === 'Escape' && open) {
      event.stopPropagation();
      close();
    }
  };

  return { open, setOpen, close, root, popupId, onKeyDown, toggle: () => setOpen((was) => !was) };
}
