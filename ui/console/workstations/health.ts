// The one-line fleet health summary over the console statuses.
import type { ColourRole } from '../../core/colour-roles';
import { statusGroup, type ConsoleStatus } from './workstation';

export type HealthTone = 'danger' | 'warning' | 'neutral' | 'ok';

export interface HealthSummary {
  label: string;
  tone: HealthTone;
}

const TONE_COLOURS: Readonly<Record<HealthTone, ColourRole>> = {
  danger: 'red',
  warning: 'amber',
  neutral: 'gray3',
  ok: 'green',
};

export function toneColour(tone: HealthTone): ColourRole {
  return TONE_COLOURS[tone];
}

export function healthSummary(statuses: readonly ConsoleStatus[]): HealthSummary {
  if (statuses.length === 0) return { label: 'No VMs enrolled', tone: 'neutral' };
  let attention = 0;
  let offline = 0;
  let transitional = 0;
  let connected = 0;
  for (const status of statuses) {
    const group = statusGroup(status);
    if (group === 'attention') attention++;
    else if (group === 'silent') offline++;
    else if (group === 'transitional') transitional++;
    else connected++;
  }
  // The final "s" of "need" is for one machine: "1 needs attention", "2 need attention".
  if (attention > 0) return { label: `${attention} need${attention === 1 ? 's' : ''} attention`, tone: 'danger' };
  if (offline > 0) return { label: `${offline} offline`, tone: 'warning' };
  if (transitional > 0) return { label: `${transitional} connecting`, tone: 'warning' };
  return { label: `${connected} VM${connected === 1 ? '' : 's'} healthy`, tone: 'ok' };
}

export function dashboardHealth(statuses: readonly ConsoleStatus[]): HealthSummary {
  const summary = healthSummary(statuses);
  return summary.tone === 'ok' ? { label: 'All systems healthy', tone: 'ok' } : summary;
}
