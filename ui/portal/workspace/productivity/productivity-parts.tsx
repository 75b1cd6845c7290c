// Pieces both productivity views draw: the period chooser, the category bar and
// legend, application tiles and the load's placeholder and failure.
import { useId } from 'react';
import { roleColourVar } from '../../../core/colour-roles';
import type { ProductivitySummary } from '../api';
import { applicationTile, formatDuration } from '../display-formats';
import { CATEGORIES, categorySegments, PERIODS, type PeriodDays } from './productivity-rules';
import { FailureLine } from '../../../core/views/failure-line';

export function PeriodChooser({ value, onChange }: { value: PeriodDays; onChange(days: PeriodDays): void }) {
  const group = useId();
  return (
    <fieldset className="ws-segments ws-segments--compact">
      <legend className="visually-hidden">Period</legend>
      {PERIODS.map((period) => (
        <label key={period.days} className="ws-segments__option">
          <input
            type="radio"
            name={group}
            value={period.days}
            checked={value === period.days}
            onChange={() => onChange(period.days)}
          />
          <span>{period.label}</span>
        </label>
      ))}
    </fieldset>
  );
}

export function CategoryBar({ summary }: { summary: ProductivitySummary }) {
  return (
    <div className="ws-category-bar">
      {categorySegments(summary).map((seg) => (
        <span
          key={seg.category.key}
          className={`ws-category-bar__segment ws-category--${seg.category.role}`}
          style={{ width: `${seg.width * 100}%` }}
          title={`${seg.category.label}: ${formatDuration(seg.seconds)}`}
        />
      ))}
    </div>
  );
}

export function CategoryLegend({ summary }: { summary: ProductivitySummary }) {
  return (
    <ul className="ws-legend">
      {CATEGORIES.map((category) => (
        <li key={category.key} className="ws-legend__row">
          <span className={`ws-legend__swatch ws-category--${category.role}`} aria-hidden="true" />
          <span className="ws-legend__label">{category.label}</span>
          <span className="ws-legend__value">{formatDuration(summary[category.key])}</span>
        </li>
      ))}
    </ul>
  );
}

export function AppTile({ name }: { name: string }) {
  const tile = applicationTile(name);
  return (
    <span
      className="ws-app-tile"
      aria-hidden="true"
      style={{
        backgroundImage: `linear-gradient(135deg, ${roleColourVar(tile.pair[0])}, ${roleColourVar(tile.pair[1])})`,
      }}
    >
      {tile.letter}
    </span>
  );
}

export function SummaryPlaceholder() {
  return (
    <div className="ws-placeholder" aria-busy="true" aria-label="Loading">
      <span className="ws-placeholder__line ws-placeholder__line--wide" />
      <span className="ws-placeholder__line" />
      <span className="ws-placeholder__line" />
    </div>
  );
}

export function SummaryFailure({ text, onRetry }: { text: string; onRetry(): void }) {
  return (
    <div className="ws-failure">
      <FailureLine text={text} />
      <button type="button" className="vt-button" onClick={onRetry}>
        Try again
      </button>
    </div>
  );
}
