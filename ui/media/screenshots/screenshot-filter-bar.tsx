// The date range the screenshots are limited to.
import { useId } from 'react';

interface Props {
  from: string;
  to: string;
  /** With the capability and a range that applies. */
  canDeleteRange: boolean;
  onFrom(date: string): void;
  onTo(date: string): void;
  onClear(): void;
  onDeleteRange(): void;
}

export function ScreenshotFilterBar({ from, to, canDeleteRange, onFrom, onTo, onClear, onDeleteRange }: Props) {
  const id = useId();
  return (
    <div className="vt-shots__filters" role="group" aria-label="Dates">
      <label className="vt-shots__date" htmlFor={`${id}-from`}>
        From
        <input
          id={`${id}-from`}
          type="date"
          className="vt-input"
          value={from}
          max={to || undefined}
          onChange={(event) => onFrom(event.target.value)}
        />
      </label>
      <label className="vt-shots__date" htmlFor={`${id}-to`}>
        To
        <input
          id={`${id}-to`}
          type="date"
          className="vt-input"
          value={to}
          min={from || undefined}
          onChange={(event) => onTo(event.target.value)}
        />
      </label>
      {(from !== '' || to !== '') && (
        <button type="button" className="vt-button vt-button--small" onClick={onClear}>
          Clear
        </button>
      )}
      {canDeleteRange && (
        <button type="button" className="vt-button vt-button--danger vt-button--small" onClick={onDeleteRange}>
          Delete this range
        </button>
      )}
    </div>
  );
}
