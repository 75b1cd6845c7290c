// Counts over the fleet's statuses and the fixed rules that turn them into
// short sentences. The dashboard's intelligence panel and the "Varnel AI"
// side panel show the same sentences.
import type { ColourRole } from '../../core/colour-roles';
import { joinText, nameOf, type RunningText } from '../../core/format/names-in-text';
import type { ConsoleStatus, Workstation } from '../workstations/workstation';

/** How many machine names a sentence quotes before ", …". */
const QUOTED_NAMES = 2;

export interface FleetCounts {
  total: number;
  byStatus: Readonly<Record<ConsoleStatus, number>>;
  /** Up to three non-empty machine names per status: two to quote, one more to know there are more. */
  namesByStatus: Readonly<Record<ConsoleStatus, readonly string[]>>;
  /** error, agent stopped and update required. */
  attention: number;
  /** connecting and reconnecting. */
  transitional: number;
  /** Distinct non-empty employee names. */
  people: number;
}

function perStatus<T>(make: () => T): Record<ConsoleStatus, T> {
  return {
    connected: make(),
    connecting: make(),
    reconnecting: make(),
    agentStopped: make(),
    updateRequired: make(),
    error: make(),
    offline: make(),
  };
}

/** One pass over the machines; callers memoise it per fleet list. */
export function countFleet(machines: readonly Workstation[]): FleetCounts {
  const byStatus = perStatus(() => 0);
  const namesByStatus = perStatus<string[]>(() => []);
  const people = new Set<string>();
  for (const machine of machines) {
    byStatus[machine.status]++;
    const names = namesByStatus[machine.status];
    if (machine.vm !== '' && names.length <= QUOTED_NAMES) names.push(machine.vm);
    if (machine.employee.trim() !== '') people.add(machine.employee);
  }
  return {
    total: machines.length,
    byStatus,
    namesByStatus,
    attention: byStatus.error + byStatus.agentStopped + byStatus.updateRequired,
    transitional: byStatus.connecting + byStatus.reconnecting,
    people: people.size,
  };
}

export interface Insight {
  /** Machine names stay isolated from the words around them. */
  text: RunningText;
  colour: ColourRole;
}

/** At most this many sentences are shown. */
export const INSIGHT_LIMIT = 6;

export const NO_VMS_REGISTERED = 'No VMs are registered yet.';
export const TICKETS_SENTENCE =
  'All active stream connections are authorized via short-lived, server-issued tickets (fail-closed).';
export const CONSENT_SENTENCE =
  "Two-way audio and remote control run only with owner policy AND the employee's revocable consent; webcam, clipboard, and file transfer are absent.";
export const NO_ALERTS_SENTENCE = 'No system alerts require administrator review.';

const vms = (count: number) => `${count} VM${count === 1 ? '' : 's'}`;

/** " (A, B)" or " (A, B, …)", nothing when the status has no named machine. */
function quotedNames(names: readonly string[]): RunningText {
  if (names.length === 0) return [];
  const shown = joinText(
    names.slice(0, QUOTED_NAMES).map((name) => [nameOf(name)]),
    ', ',
  );
  return [' (', ...shown, names.length > QUOTED_NAMES ? ', …)' : ')'];
}

/** The sentences in their fixed order, cut to the first six. */
export function fleetInsights(counts: FleetCounts): Insight[] {
  const { total, byStatus, namesByStatus } = counts;
  const all: Insight[] = [];
  if (total === 0) {
    all.push({ text: [NO_VMS_REGISTERED], colour: 'amber' });
  } else {
    const connected = byStatus.connected;
    all.push({
      text: [`${connected} of ${vms(total)} ${connected === 1 ? 'is' : 'are'} currently connected and available.`],
      colour: connected > 0 ? 'green' : 'amber',
    });
  }
  const offline = byStatus.offline;
  if (offline > 0)
    all.push({ text: [`${vms(offline)} offline`, ...quotedNames(namesByStatus.offline), '.'], colour: 'amber' });
  const error = byStatus.error;
  if (error > 0) {
    all.push({
      text: [`${vms(error)} reporting an agent error and need${error === 1 ? 's' : ''} review.`],
      colour: 'red',
    });
  }
  const stopped = byStatus.agentStopped;
  if (stopped > 0) {
    all.push({
      text: [`${vms(stopped)} ${stopped === 1 ? 'has' : 'have'} a stopped monitoring agent.`],
      colour: 'red',
    });
  }
  const update = byStatus.updateRequired;
  if (update > 0) {
    all.push({ text: [`${vms(update)} need${update === 1 ? 's' : ''} an agent update.`], colour: 'amber' });
  }
  const reconnecting = byStatus.reconnecting;
  if (reconnecting > 0) all.push({ text: [`${vms(reconnecting)} currently reconnecting.`], colour: 'amber' });
  const connecting = byStatus.connecting;
  if (connecting > 0) {
    all.push({
      text: [
        `${vms(connecting)} still connecting and not yet available`,
        ...quotedNames(namesByStatus.connecting),
        '.',
      ],
      colour: 'amber',
    });
  }
  all.push({ text: [TICKETS_SENTENCE], colour: 'green' }, { text: [CONSENT_SENTENCE], colour: 'green' });
  if (total > 0 && counts.attention === 0 && offline === 0 && counts.transitional === 0) {
    all.push({ text: [NO_ALERTS_SENTENCE], colour: 'green' });
  }
  return all.slice(0, INSIGHT_LIMIT);
}
