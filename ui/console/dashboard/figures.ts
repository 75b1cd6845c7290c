// The dashboard's figures and texts, derived from the fleet counts, the own
// account and the activity summary.
import type { ColourRole, InkRole } from '../../core/colour-roles';
import type { FleetCounts } from '../insights/fleet-insights';
import { healthSummary, toneColour } from '../workstations/health';
import type { ConsoleStatus, Workstation } from '../workstations/workstation';
import type { ActivitySummary } from './api';
import { FLEET_NOT_LOADED, type FleetKnowledge } from '../workstations/fleet-state';

/** connected ÷ total × 100 to one decimal; 0 without machines. */
export function uptimePercent(connected: number, total: number): number {
  if (total <= 0) return 0;
  return Math.round((connected / total) * 1000) / 10;
}

export function formatUptime(uptime: number): string {
  return `${uptime.toFixed(1)}%`;
}

export interface Trend {
  up: boolean;
  mark: '▲' | '▼';
  colour: InkRole;
  text: string;
}

/** Up from 60 % on, down below; none without machines. */
export function uptimeTrend(connected: number, total: number): Trend | null {
  if (total <= 0) return null;
  const uptime = uptimePercent(connected, total);
  const up = uptime >= 60;
  return { up, mark: up ? '▲' : '▼', colour: up ? 'green' : 'red', text: formatUptime(uptime) };
}

export function connectedFootnote(connected: number, total: number): string {
  return `${connected} of ${total} online`;
}

export function peopleFootnote(people: number): string {
  return people === 1 ? '1 person monitored' : `${people} people monitored`;
}

export function attentionFootnote(attention: number, transitional: number): string {
  if (attention > 0) return 'error / stopped / update';
  if (transitional > 0) return `${transitional} still connecting`;
  return 'All healthy';
}

/** The display name up to its first space; "there" when there is none. */
export function firstName(displayName: string | null | undefined): string {
  const name = (displayName ?? '').trim();
  if (name === '') return 'there';
  const space = name.search(/\s/);
  return space < 0 ? name : name.slice(0, space);
}

/** productive ÷ total × 100, whole; 0 without a summary or tracked time. */
export function productiveShare(summary: ActivitySummary | null): number {
  if (!summary || !(summary.totalSeconds > 0)) return 0;
  return Math.round((summary.productiveSeconds / summary.totalSeconds) * 100);
}

/** Whole hours and rounded minutes: "3h 7m". */
export function durationText(seconds: number): string {
  const safe = Number.isFinite(seconds) && seconds > 0 ? seconds : 0;
  const hours = Math.floor(safe / 3600);
  const minutes = Math.round((safe % 3600) / 60);
  return `${hours}h ${minutes}m`;
}

export interface ActivityBar {
  label: string;
  colour: ColourRole;
  seconds: number;
  /** Hours rounded, then "h". */
  caption: string;
  /** "Productive: 12.3h". */
  tooltip: string;
  /** Share of the tallest bar, 0..100. */
  height: number;
}

const BAR_KINDS: ReadonlyArray<{ label: string; colour: ColourRole; key: keyof ActivitySummary }> = [
  { label: 'Productive', colour: 'green', key: 'productiveSeconds' },
  { label: 'Neutral', colour: 'blue', key: 'neutralSeconds' },
  { label: 'Unprod.', colour: 'amber', key: 'unproductiveSeconds' },
  { label: 'Unknown', colour: 'gray3', key: 'unknownSeconds' },
];

export function activityBars(summary: ActivitySummary | null): ActivityBar[] {
  const values = BAR_KINDS.map((kind) => {
    const value = summary ? summary[kind.key] : 0;
    return Number.isFinite(value) && value > 0 ? value : 0;
  });
  // At least one second, so an empty week does not divide by zero.
  const tallest = Math.max(1, ...values);
  return BAR_KINDS.map((kind, i) => {
    const seconds = values[i] as number;
    const hours = seconds / 3600;
    return {
      label: kind.label,
      colour: kind.colour,
      seconds,
      caption: `${Math.round(hours)}h`,
      tooltip: `${kind.label}: ${hours.toFixed(1)}h`,
      height: (seconds / tallest) * 100,
    };
  });
}

/** The line under the "Needs attention" heading when no machine needs review. */
export function calmAttentionLine(transitional: number): string {
  if (transitional > 0) {
    return `Nothing needs review — but ${transitional} machine${transitional === 1 ? ' is' : 's are'} still connecting.`;
  }
  return 'All systems healthy — nothing needs review.';
}

/** The attention list shows at most this many machines. */
export const ATTENTION_LIMIT = 6;

export function attentionMachines(machines: readonly Workstation[]): Workstation[] {
  const found: Workstation[] = [];
  for (const machine of machines) {
    if (machine.status === 'error' || machine.status === 'agentStopped' || machine.status === 'updateRequired') {
      found.push(machine);
      if (found.length === ATTENTION_LIMIT) break;
    }
  }
  return found;
}

/** The pill of the "System Intelligence" panel. */
export function intelligencePill(
  counts: FleetCounts,
  statuses: readonly ConsoleStatus[],
  fleet: FleetKnowledge = 'current',
): { label: string; colour: ColourRole } {
  if (fleet === 'unknown') return { label: FLEET_NOT_LOADED, colour: 'gray3' };
  const attention = counts.attention;
  if (attention > 0) {
    return {
      label: `${attention} VM${attention === 1 ? '' : 's'} need${attention === 1 ? 's' : ''} review`,
      colour: 'red',
    };
  }
  const summary = healthSummary(statuses);
  if (summary.tone === 'ok') return { label: 'All systems operational', colour: 'green' };
  const label = summary.label === 'No VMs enrolled' ? 'Nothing enrolled' : summary.label;
  return { label, colour: toneColour(summary.tone) };
}

/** "— 3 results for "ada"" after the heading while a search is typed. */
export function resultLine(matches: number, search: string): string {
  return `— ${matches} result${matches === 1 ? '' : 's'} for "${search}"`;
}

export function noMatchLine(search: string): string {
  return `No results match "${search}"`;
}

const greetingDate = new Intl.DateTimeFormat(undefined, { weekday: 'long', month: 'long', day: 'numeric' });

/** "Tuesday, December 15 · Here's how your estate is doing." in local time. */
export function greetingLine(now: Date): string {
  return `${greetingDate.format(now)} · Here's how your estate is doing.`;
}
