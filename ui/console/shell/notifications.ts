// What the bell counts and the panel lists: the machines' current problems,
// the watch lists and the breaks, in a fixed order of kinds.
import type { Workstation } from '../workstations/workstation';
import type { LiveStatus } from '../live-status/live-status-link';
import { joinText, nameOf, withNames, type RunningText } from '../../core/format/names-in-text';

export interface WatchEntry {
  /** The workstation record's id; `virtualMachineId` on the wire. */
  machineId: string;
  employeeName: string;
}

export interface PendingInstall extends WatchEntry {
  processName: string;
}

export interface PendingTransfer extends WatchEntry {
  fileName: string;
  site: string | null;
}

export interface BreakState {
  onBreak: boolean;
  activeBreakIsOverstay: boolean;
}

export interface NotificationInputs {
  machines: readonly Workstation[];
  liveStatus: LiveStatus;
  breaks: ReadonlyMap<string, BreakState>;
  tamperLockouts: readonly WatchEntry[];
  maintenance: readonly WatchEntry[];
  pendingInstalls: readonly PendingInstall[];
  pendingTransfers: readonly PendingTransfer[];
}

export type NotificationKind =
  | 'tamperLockout'
  | 'installPending'
  | 'fileTransferPending'
  | 'maintenanceMode'
  | 'breakOverstay'
  | 'breakActive'
  | 'liveStatusDown'
  | 'captureFailed'
  | 'vmError'
  | 'vmSilent'
  | 'agentUpdate';

export type Severity = 'error' | 'warning' | 'info';

export interface NotificationItem {
  kind: NotificationKind;
  severity: Severity;
  title: string;
  /** Names stay isolated from one another when drawn. */
  body: RunningText;
}

const SHOWN_NAMES = 3;

/**
 * The first three names joined by ", ", then " and {n} more" for the rest. A
 * plain text is one name; an entry may also be running text of several.
 */
export function nameList(names: readonly (string | RunningText)[], total: number = names.length): RunningText {
  const shown = names.slice(0, SHOWN_NAMES).map((name) => (typeof name === 'string' ? [nameOf(name)] : name));
  const head = joinText(shown, ', ');
  const rest = total - SHOWN_NAMES;
  return rest > 0 ? [...head, ` and ${rest} more`] : head;
}

/** nameList of a long list, naming only the entries it shows: lists can hold the whole fleet. */
function namesOf<T>(list: readonly T[], name: (entry: T) => string | RunningText): RunningText {
  return nameList(list.slice(0, SHOWN_NAMES).map(name), list.length);
}

function counted(count: number, one: string, many: string, tail: string): string {
  return `${count} ${count === 1 ? one : many}${tail}`;
}

function firstNonEmpty(...values: (string | null | undefined)[]): string {
  for (const value of values) if (value) return value;
  return '';
}

export function buildNotifications(inputs: NotificationInputs): NotificationItem[] {
  // A watch-list entry is named by the machine it refers to, as far as that is known.
  // At most three entries a list are named, so a search costs less than an index of the fleet.
  const entryName = (entry: WatchEntry) => {
    const machine = inputs.machines.find((candidate) => candidate.id === entry.machineId);
    return firstNonEmpty(machine?.employee, machine?.vm, entry.employeeName, entry.machineId);
  };
  const items: NotificationItem[] = [];
  const add = (kind: NotificationKind, severity: Severity, title: string, body: RunningText) =>
    items.push({ kind, severity, title, body });

  if (inputs.tamperLockouts.length > 0) {
    const n = inputs.tamperLockouts.length;
    add(
      'tamperLockout',
      'error',
      counted(n, 'machine is', 'machines are', ' locked for a tamper violation'),
      namesOf(inputs.tamperLockouts, entryName),
    );
  }
  if (inputs.pendingInstalls.length > 0) {
    const n = inputs.pendingInstalls.length;
    const names = namesOf(inputs.pendingInstalls, (entry) => withNames`${entry.processName} on ${entryName(entry)}`);
    add('installPending', 'warning', counted(n, 'install is', 'installs are', ' waiting for your approval'), [
      ...names,
      " — open the computer's Software tab to approve or deny.",
    ]);
  }
  if (inputs.pendingTransfers.length > 0) {
    const n = inputs.pendingTransfers.length;
    const names = namesOf(inputs.pendingTransfers, (entry) =>
      entry.site
        ? withNames`${entry.fileName} to ${entry.site} from ${entryName(entry)}`
        : withNames`${entry.fileName} from ${entryName(entry)}`,
    );
    add('fileTransferPending', 'warning', counted(n, 'zip file is', 'zip files are', ' waiting for your approval'), [
      ...names,
      " — open the computer's Transfers tab to approve or deny.",
    ]);
  }
  if (inputs.maintenance.length > 0) {
    const n = inputs.maintenance.length;
    add(
      'maintenanceMode',
      'warning',
      counted(n, 'machine has', 'machines have', ' protection suspended (maintenance mode)'),
      namesOf(inputs.maintenance, entryName),
    );
  }

  const overstay: string[] = [];
  const onBreak: string[] = [];
  for (const machine of inputs.machines) {
    const state = inputs.breaks.get(machine.id);
    if (!state?.onBreak) continue;
    const name = firstNonEmpty(machine.employee, machine.vm);
    (state.activeBreakIsOverstay ? overstay : onBreak).push(name);
  }
  if (overstay.length > 0) {
    add(
      'breakOverstay',
      'warning',
      counted(overstay.length, 'employee is', 'employees are', ' over their break'),
      nameList(overstay),
    );
  }
  if (onBreak.length > 0) {
    add(
      'breakActive',
      'info',
      counted(onBreak.length, 'employee is', 'employees are', ' on a break'),
      nameList(onBreak),
    );
  }

  if (inputs.liveStatus === 'down') {
    add('liveStatusDown', 'error', 'Live status is not updating', [
      'Statuses on this page are as of the last successful update, not now.',
    ]);
  }

  const captureFailed = inputs.machines.filter((machine) => machine.captureState === 'CaptureFailed');
  if (captureFailed.length > 0) {
    const detail = captureFailed.find((machine) => machine.captureDetail)?.captureDetail;
    const n = captureFailed.length;
    add(
      'captureFailed',
      'error',
      `Screen capture failed on ${n} ${n === 1 ? 'machine' : 'machines'}`,
      detail
        ? [...namesOf(captureFailed, (machine) => machine.vm), ` — ${detail}`]
        : namesOf(captureFailed, (machine) => machine.vm),
    );
  }
  const erroring = inputs.machines.filter(
    (machine) => machine.status === 'error' && machine.captureState !== 'CaptureFailed',
  );
  if (erroring.length > 0) {
    add(
      'vmError',
      'error',
      counted(erroring.length, 'machine is', 'machines are', ' reporting an error'),
      namesOf(erroring, (machine) => machine.vm),
    );
  }
  const silent = inputs.machines.filter((machine) => machine.status === 'offline' || machine.status === 'agentStopped');
  if (silent.length > 0) {
    add(
      'vmSilent',
      'warning',
      counted(silent.length, 'machine is', 'machines are', ' not reporting'),
      namesOf(silent, (machine) => machine.vm),
    );
  }
  const outdated = inputs.machines.filter((machine) => machine.status === 'updateRequired');
  if (outdated.length > 0) {
    add(
      'agentUpdate',
      'warning',
      counted(outdated.length, 'agent needs', 'agents need', ' updating'),
      namesOf(outdated, (machine) => machine.vm),
    );
  }
  return items;
}

/** The bell's count; none while a failed machine list leaves the machines' problems unknown. */
export function bellCount(body: PanelBody, items: readonly NotificationItem[]): number | null {
  return body.kind === 'failed' ? null : items.length;
}

export const BELL_UNKNOWN = 'Notifications — machines not checked';

export function bellTooltip(count: number | null): string {
  if (count === null) return BELL_UNKNOWN;
  return count === 0 ? 'Notifications' : `${count} notification${count === 1 ? '' : 's'}`;
}

export type PanelBody =
  | { kind: 'failed'; message: string }
  | { kind: 'checking' }
  | { kind: 'clear'; machineCount: number }
  | { kind: 'items'; items: readonly NotificationItem[] };

/** What the panel shows, in order of precedence. */
export function panelBody(
  error: { message: string } | null,
  loading: boolean,
  machineCount: number,
  items: readonly NotificationItem[],
): PanelBody {
  if (error) return { kind: 'failed', message: error.message };
  if (loading && machineCount === 0) return { kind: 'checking' };
  if (items.length === 0) return { kind: 'clear', machineCount };
  return { kind: 'items', items };
}

export function clearLine(machineCount: number): string {
  return `${machineCount} ${machineCount === 1 ? 'machine' : 'machines'} checked · no one on break.`;
}

export const PANEL_FOOTER =
  'The current state of the machines on this page. The product has no alert history yet, so nothing here is a record of something already dealt with.';
