// The bar that sticks to the bottom of a page while rows are selected.
import type { ReactNode } from 'react';
import { formatBytes } from '../format/bytes';
import { formatCount } from '../format/numbers';
import './views.css';

interface Props {
  count: number;
  /** Singular noun: "recording". */
  noun: string;
  /** Total size of the selection, when the page knows it. */
  sizeBytes?: number;
  extras?: ReactNode;
  /** The page's own actions; without them a red "Delete selected" is shown. */
  actions?: ReactNode;
  onClear(): void;
  onDeleteSelected?: () => void;
}

export function selectionText(count: number, noun: string, sizeBytes?: number): string {
  const base = `${formatCount(count)} ${noun}${count === 1 ? '' : 's'} selected`;
  return sizeBytes === undefined ? base : `${base} · ${formatBytes(sizeBytes)}`;
}

export function SelectionBar({ count, noun, sizeBytes, extras, actions, onClear, onDeleteSelected }: Props) {
  if (count <= 0) return null;
  return (
    <section className="vt-selection-bar" aria-label="Selection">
      <span className="vt-selection-bar__count">{selectionText(count, noun, sizeBytes)}</span>
      {extras}
      <span className="vt-selection-bar__spacer" />
      <button type="button" className="vt-button" onClick={onClear}>
        Clear
      </button>
      {actions ?? (
        <button type="button" className="vt-button vt-button--danger" onClick={onDeleteSelected}>
          Delete selected
        </button>
      )}
    </section>
  );
}
