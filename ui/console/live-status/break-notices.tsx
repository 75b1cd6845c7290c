// Break notices, stacked at the top right above everything else and
// announced politely. The region stays in the page while empty so that
// assistive technology hears what is added to it.
import { useEffect, useRef } from 'react';
import { CloseIcon } from '../../core/views/icons';
import { RunningText } from '../../core/views/name';
import type { BreakNotice } from './break-notifier';
import './hub.css';

interface Props {
  toasts: readonly BreakNotice[];
  onDismiss(id: number): void;
  /** Called while the pointer rests on the notices or focus is inside them, so they can be read. */
  onHold?(): void;
  onRelease?(): void;
}

function WarningMark() {
  return (
    <svg className="break-notice__mark" viewBox="0 0 20 20" width="18" height="18" aria-hidden="true" focusable="false">
      <path d="M10 2.5 18.5 17.5h-17z" fill="none" stroke="currentColor" strokeWidth="1.8" strokeLinejoin="round" />
      <path d="M10 8v4.2" stroke="currentColor" strokeWidth="1.8" strokeLinecap="round" />
      <circle cx="10" cy="14.6" r="1" fill="currentColor" />
    </svg>
  );
}

function BreakMark() {
  return (
    <svg className="break-notice__mark" viewBox="0 0 20 20" width="18" height="18" aria-hidden="true" focusable="false">
      <circle cx="10" cy="10" r="7.5" fill="none" stroke="currentColor" strokeWidth="1.8" />
      <path d="M10 5.8V10l2.8 1.8" fill="none" stroke="currentColor" strokeWidth="1.8" strokeLinecap="round" />
    </svg>
  );
}

export function BreakNotices({ toasts, onDismiss, onHold, onRelease }: Props) {
  const region = useRef<HTMLDivElement>(null);
  const inside = useRef({ pointer: false, focus: false });
  const mark = (what: 'pointer' | 'focus', value: boolean) => {
    const was = inside.current.pointer || inside.current.focus;
    inside.current = { ...inside.current, [what]: value };
    const is = inside.current.pointer || inside.current.focus;
    if (is && !was) onHold?.();
    if (was && !is) onRelease?.();
  };
  // A dismissed notice takes its focused button along without a blur event.
  useEffect(() => {
    if (inside.current.focus && !region.current?.contains(document.activeElement)) mark('focus', false);
  });
  return (
    <div
      ref={region}
      className="break-notices"
      role="log"
      aria-live="polite"
      aria-relevant="additions text"
      aria-label="Break notifications"
      onPointerEnter={() => mark('pointer', true)}
      onPointerLeave={() => mark('pointer', false)}
      onFocus={() => mark('focus', true)}
      onBlur={(event) => {
        if (!event.currentTarget.contains(event.relatedTarget as Node | null)) mark('focus', false);
      }}
    >
      {toasts.map((toast) => (
        <div
          key={toast.id}
          className={`break-notice break-notice--${toast.kind === 'Overstay' ? 'overstay' : 'started'}`}
        >
          {toast.kind === 'Overstay' ? <WarningMark /> : <BreakMark />}
          <div className="break-notice__words">
            <strong className="break-notice__title">{toast.title}</strong>
            <span className="break-notice__body">
              <RunningText text={toast.body} />
            </span>
          </div>
          <button
            type="button"
            className="break-notice__dismiss"
            aria-label="Dismiss notification"
            onClick={() => onDismiss(toast.id)}
          >
            <CloseIcon size={12} />
          </button>
        </div>
      ))}
    </div>
  );
}
