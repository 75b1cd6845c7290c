// A usage gauge drawn as a bar with its value text.
import type { CSSProperties } from 'react';
import { roleColourVar } from '../../core/colour-roles';
import { barFill, type UsageGauge } from '../workstations/gauges';

interface Props {
  gauge: UsageGauge;
  /** Names the bar for assistive technology ("CPU"). */
  label: string;
  /** Drawn on one line in table cells. */
  compact?: boolean;
}

export function UsageBar({ gauge, label, compact = false }: Props) {
  if (!gauge.measured) {
    return (
      <span className="vt-usage vt-usage--none" aria-label={`${label}: not reported`}>
        —
      </span>
    );
  }
  const style = {
    '--usage-colour': roleColourVar(gauge.colour),
    '--usage-fill': `${barFill(gauge)}%`,
  } as CSSProperties;
  return (
    <span className={`vt-usage${compact ? ' vt-usage--compact' : ''}`} style={style}>
      <span
        className="vt-usage__track"
        role="meter"
        aria-label={label}
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={barFill(gauge)}
        aria-valuetext={gauge.text}
      >
        <span className="vt-usage__fill" />
      </span>
      <span className="vt-usage__text">{gauge.text}</span>
    </span>
  );
}
