// Usage gauges for processor, memory and network values.
import type { ColourRole } from '../../core/colour-roles';

export interface GaugeThresholds {
  high: number;
  moderate: number;
}

/** Processor and network everywhere; memory on the dashboard cards and the details header. */
export const STANDARD_THRESHOLDS: GaugeThresholds = { high: 80, moderate: 60 };
/** Memory in the machines table and on the details' metrics tab. */
export const MEMORY_TABLE_THRESHOLDS: GaugeThresholds = { high: 85, moderate: 70 };

export type GaugeVerdict = 'High' | 'Moderate' | 'Normal' | 'Not reported';

export interface UsageGauge {
  text: string;
  colour: ColourRole;
  verdict: GaugeVerdict;
  verdictColour: ColourRole;
  measured: boolean;
  /** The rounded value; the bar fill is `barFill`. */
  percent: number;
}

export const NOT_REPORTED_HINT = 'Not reported by the agent';

export function usageGauge(
  value: number | null | undefined,
  thresholds: GaugeThresholds = STANDARD_THRESHOLDS,
): UsageGauge {
  if (typeof value !== 'number' || !Number.isFinite(value)) {
    return { text: '—', colour: 'gray3', verdict: 'Not reported', verdictColour: 'gray3', measured: false, percent: 0 };
  }
  const n = Math.round(value);
  if (n > thresholds.high) {
    return { text: `${n}%`, colour: 'red', verdict: 'High', verdictColour: 'red', measured: true, percent: n };
  }
  if (n > thresholds.moderate) {
    return { text: `${n}%`, colour: 'amber', verdict: 'Moderate', verdictColour: 'amber', measured: true, percent: n };
  }
  return { text: `${n}%`, colour: 'blue', verdict: 'Normal', verdictColour: 'gray3', measured: true, percent: n };
}

/** How far a gauge bar fills, limited to 0..100; an unmeasured value leaves it empty. */
export function barFill(gauge: UsageGauge): number {
  if (!gauge.measured) return 0;
  return Math.min(100, Math.max(0, gauge.percent));
}
