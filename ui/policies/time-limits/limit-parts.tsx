// Small pieces both time-limit views draw: the website or app mark, the busy
// spinner and the icon buttons.
import type { ReactNode } from 'react';
import { AppWindowIcon, GlobeIcon } from '../../core/views/icons';
import type { LimitKind } from './api';

export function KindMark({ kind }: { kind: LimitKind }) {
  return (
    <span className="vt-limit__mark" role="img" aria-label={kind === 'Website' ? 'Website' : 'App'}>
      {kind === 'Website' ? <GlobeIcon /> : <AppWindowIcon />}
    </span>
  );
}

export function BusySpinner() {
  return <span className="vt-spinner vt-limit__spinner" aria-hidden="true" />;
}

interface IconButtonProps {
  label: string;
  hint?: string;
  disabled: boolean;
  danger?: boolean;
  onClick(): void;
  children: ReactNode;
}

export function LimitIconButton({ label, hint, disabled, danger = false, onClick, children }: IconButtonProps) {
  return (
    <button
      type="button"
      className={`vt-button vt-limit__icon-button${danger ? ' vt-limit__icon-button--danger' : ''}`}
      aria-label={label}
      title={hint ?? label}
      disabled={disabled}
      onClick={onClick}
    >
      {children}
    </button>
  );
}
