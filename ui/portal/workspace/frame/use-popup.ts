// The open state of a pop-up that closes on Escape and on a press outside its root.
import { useCallback, useId, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { useOutsidePress } from '../../../core/views/use-outside-press';

export function usePopup<T extends HTMLElement>() {
  const [open, setOpen] = useState(false);
  const root = useRef<T>(null);
  const popupId = useId();
  const close = useCallback(() => setOpen(false), []);

  const refs = useMemo(() => [root], []);
  // Escape is the root's own, so it closes only the pop-up that holds the focus.
  useOutsidePress(open, refs, close, { escape: false });

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === 'Escape' && open) {
      event.stopPropagation();
      close();
    }
  };

  return { open, setOpen, close, root, popupId, onKeyDown, toggle: () => setOpen((was) => !was) };
}
