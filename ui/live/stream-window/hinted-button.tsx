// A window control whose hint is both its tooltip and its spoken name.
import type { ReactNode } from 'react';

interface Props {
  hint: string;
  onClick(): void;
  children: ReactNode;
  /** A toggle's state, announced as pressed or not. */
  pressed?: boolean;
  disabled?: boolean;
  variant?: 'primary' | 'active';
  className?: string;
}

export function HintedButton({ hint, onClick, children, pressed, disabled, variant, className }: Props) {
  const classes = ['vt-stream-button'];
  if (variant) classes.push(`vt-stream-button--${variant}`);
  if (className) classes.push(className);
  return (
    <button
      type="button"
      className={classes.join(' ')}
      title={hint}
      aria-label={hint}
      aria-pressed={pressed}
      disabled={disabled}
      onClick={onClick}
    >
      {children}
    </button>
  );
}
