// The top bar's status pills. Where the bar is wide enough they stand in it;
// on a narrower bar they fold behind one button and open below it.
import { useCallback, useId, useMemo, useRef, useState, type ReactNode } from 'react';
import { PulseIcon } from './icons';
import { useOutsidePress } from './use-outside-press';

export const FLEET_STATUS = 'Fleet status';

export function TopStatus({ children }: { children: ReactNode }) {
  const [open, setOpen] = useState(false);
  const toggle = useRef<HTMLButtonElement>(null);
  const pills = useRef<HTMLDivElement>(null);
  const refs = useMemo(() => [toggle, pills], []);
  const close = useCallback(() => setOpen(false), []);
  useOutsidePress(open, refs, close);
  const id = useId();
  return (
    <div className={`vt-top-status${open ? ' vt-top-status--open' : ''}`}>
      <button
        ref={toggle}
        type="button"
        className="vt-top-button vt-top-status__toggle"
        aria-label={FLEET_STATUS}
        title={FLEET_STATUS}
        aria-expanded={open}
        aria-controls={id}
        onClick={() => setOpen((was) => !was)}
      >
        <PulseIcon />
      </button>
      <div ref={pills} id={id} className="vt-top-status__pills">
        {children}
      </div>
    </div>
  );
}
