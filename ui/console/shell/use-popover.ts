// A button and the panel it opens: open state, and closing on Escape or a
// press outside both.
import { useCallback, useMemo, useRef, useState, type RefObject } from 'react';
import { useOutsidePress } from '../../core/views/use-outside-press';

export interface Popover<P extends HTMLElement> {
  open: boolean;
  setOpen(next: boolean | ((was: boolean) => boolean)): void;
  trigger: RefObject<HTMLButtonElement | null>;
  panel: RefObject<P | null>;
}

export function usePopover<P extends HTMLElement = HTMLDivElement>(): Popover<P> {
  const [open, setOpen] = useState(false);
  const trigger = useRef<HTMLButtonElement>(null);
  const panel = useRef<P>(null);
  const refs = useMemo(() => [trigger, panel], []);
  const close = useCallback(() => setOpen(false), []);
  useOutsidePress(open, refs, close);
  return { open, setOpen, trigger, panel };
}
