import type { Ref } from 'react';
import { INSIGHTS_PANEL_ID } from './insights-panel';
import { SparkleIcon } from '../../core/views/icons';

interface Props {
  open: boolean;
  onToggle(): void;
  ref?: Ref<HTMLButtonElement>;
}

/** The top bar's "Varnel AI" button, which opens and closes the insights panel. */
export function InsightsButton({ open, onToggle, ref }: Props) {
  return (
    <button
      ref={ref}
      type="button"
      className="vt-top-button vt-ai-button"
      aria-expanded={open}
      aria-controls={open ? INSIGHTS_PANEL_ID : undefined}
      onClick={onToggle}
    >
      <SparkleIcon />
      <span className="vt-ai-button__label">Varnel AI</span>
    </button>
  );
}
