// The frame every dialog of the console shares: a modal over a dimmed,
// blurred backdrop that takes the focus, keeps Tab inside, hands the focus
// back when it closes, and closes on Escape or a press beside it only while
// the dialog allows that.
import { useEffect, useRef, type ReactNode, type RefObject } from 'react';
import { createPortal } from 'react-dom';
import { focusables, neighbour, useFocusKeptInside } from './dialog-focus';
import './views.css';

interface Props {
  /** Id of the element that names the dialog (its title). */
  labelledBy: string;
  describedBy?: string;
  /** False while the dialog's action runs. */
  closable: boolean;
  onDismiss(): void;
  /** Where the focus goes first; else the first control. */
  initialFocus?: RefObject<HTMLElement | null>;
  className?: string;
  children: ReactNode;
}

export function Modal({ labelledBy, describedBy, closable, onDismiss, initialFocus, className, children }: Props) {
  const dialog = useRef<HTMLDivElement>(null);
  const latest = useRef({ closable, onDismiss });
  latest.current = { closable, onDismiss };
  useFocusKeptInside(dialog);

  useEffect(() => {
    const before = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const root = dialog.current;
    if (root) (initialFocus?.current ?? focusables(root)[0] ?? root).focus();
    return () => {
      if (before?.isConnected) before.focus();
    };
    // The focus is placed once, when the dialog opens.
  }, []);

  const onKeyDown = (event: React.KeyboardEvent<HTMLDivElement>) => {
    if (event.key === 'Escape') {
      event.stopPropagation();
      if (latest.current.closable) latest.current.onDismiss();
      return;
    }
    if (event.key !== 'Tab' || !dialog.current) return;
    const list = focusables(dialog.current);
    if (list.length === 0) {
      event.preventDefault();
      return;
    }
    const first = list[0] as HTMLElement;
    const last = list[list.length - 1] as HTMLElement;
    const active = document.activeElement;
    if (event.shiftKey && (active === first || active === dialog.current)) {
      event.preventDefault();
      last.focus();
    } else if (!event.shiftKey && active === last) {
      event.preventDefault();
      first.focus();
    } else if (active instanceof HTMLElement && active !== dialog.current && !list.includes(active)) {
      // From a line that holds the focus without being a stop (a failure): on to its neighbour.
      event.preventDefault();
      neighbour(list, active, event.shiftKey)?.focus();
    }
  };

  return createPortal(
    <div
      className="vt-modal-backdrop"
      data-testid="modal-backdrop"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget && latest.current.closable) latest.current.onDismiss();
      }}
    >
      <div
        ref={dialog}
        className={`vt-modal${className ? ` ${className}` : ''}`}
        role="dialog"
        aria-modal="true"
        aria-labelledby={labelledBy}
        aria-describedby={describedBy}
        tabIndex={-1}
        onKeyDown={onKeyDown}
      >
        {children}
      </div>
    </div>,
    document.body,
  );
}

/** A dialog's failure line, announced when it appears. */
export function DialogFailure({ failure }: { failure: string | null }) {
  if (failure === null) return null;
  return (
    <p className="vt-dialog__failure" role="alert" tabIndex={-1}>
      {failure}
    </p>
  );
}
