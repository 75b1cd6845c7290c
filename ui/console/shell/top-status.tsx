// The top bar's status pills. Where the bar is wide enough they stand in it;
// on a narrower bar they fold behind one button and open below it.
import { useId, type ReactNode } from 'react';
import { PulseIcon } from '../../core/views/icons';
import { usePopover } from './use-popover';

export const FLEET_STATUS = 'Fleet status';

export function TopStatus({ children }: { children: ReactNode }) {
  const { open, setOpen, trigger, panel } = usePopover();
  const id = useId();
  return (
    <div className={`vt-top-status${open ? ' vt-top-status--open' : ''}`}>
      <button
        ref={trigger}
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
      <div ref={panel} id={id} className="vt-top-status__pills">
        {children}
      </div>
    </div>
  );
}
