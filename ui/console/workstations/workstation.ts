// The console's form of a monitored machine, built from the service's record,
// and the console statuses with their labels and colour roles.
import type { ColourRole } from '../../core/colour-roles';
import { formatInstant } from '../../core/local-date-time';
import type { StatusEvent } from './status-event';

/** One item of GET /api/vms, as the console reads it. */
export interface ServiceMachineRecord {
  id: string;
  employeeName: string;
  department: string;
  name: string;
  vmCode: string;
  tailscaleAddress: string;
  operatingSystem: string;
  agentVersion: string;
  status: string;
  captureState?: string | null;
  captureDetail?: string | null;
  cpuPercent?: number | null;
  memoryPercent?: number | null;
  lastSeenUtc?: string | null;
  displays?: unknown[] | null;
  enrollmentState: string;
  sourceResolution?: string | null;
  organizationId?: string | null;
}

export type ConsoleStatus =
  'connected' | 'connecting' | 'reconnecting' | 'agentStopped' | 'updateRequired' | 'error' | 'offline';

export interface Workstation {
  id: string;
  employee: string;
  initials: string;
  dept: string;
  email: string;
  vm: string;
  /** The machine's code, shown as "VM ID"; `vmCode` on the wire. */
  machineCode: string;
  ip: string;
  os: string;
  agent: string;
  status: ConsoleStatus;
  captureState: string | null;
  captureDetail: string | null;
  cpu: number | null;
  ram: number | null;
  net: number | null;
  netLabel: string;
  lastSeen: string;
  hb: string;
  displays: unknown[];
  enrollmentState: string;
}

const STATUS_BY_SERVICE_STATE: Readonly<Record<string, ConsoleStatus>> = {
  Online: 'connected',
  Connecting: 'connecting',
  Reconnecting: 'reconnecting',
  AgentStopped: 'agentStopped',
  UpdateRequired: 'updateRequired',
  Error: 'error',
};

const STATUS_LABELS: Readonly<Record<ConsoleStatus, string>> = {
  connected: 'Connected',
  connecting: 'Connecting',
  reconnecting: 'Reconnecting',
  agentStopped: 'Agent Stopped',
  updateRequired: 'Update Required',
  error: 'Error',
  offline: 'Offline',
};

const STATUS_COLOURS: Readonly<Record<ConsoleStatus, ColourRole>> = {
  connected: 'green',
  connecting: 'amber',
  reconnecting: 'amber',
  agentStopped: 'gray3',
  updateRequired: 'blue',
  error: 'red',
  offline: 'red',
};

export const CONSOLE_STATUSES: readonly ConsoleStatus[] = [
  'connected',
  'connecting',
  'reconnecting',
  'agentStopped',
  'updateRequired',
  'error',
  'offline',
];

/** Any state the console does not know means offline. */
export function consoleStatus(serviceState: string | null | undefined): ConsoleStatus {
  if (typeof serviceState !== 'string') return 'offline';
  return Object.hasOwn(STATUS_BY_SERVICE_STATE, serviceState)
    ? (STATUS_BY_SERVICE_STATE[serviceState] as ConsoleStatus)
    : 'offline';
}

export function statusLabel(status: ConsoleStatus): string {
  return STATUS_LABELS[status];
}

export function statusColour(status: ConsoleStatus): ColourRole {
  return STATUS_COLOURS[status];
}

export type StatusGroup = 'attention' | 'transitional' | 'healthy' | 'silent';

export function statusGroup(status: ConsoleStatus): StatusGroup {
  switch (status) {
    case 'error':
    case 'agentStopped':
    case 'updateRequired':
      return 'attention';
    case 'connecting':
    case 'reconnecting':
      return 'transitional';
    case 'connected':
      return 'healthy';
    case 'offline':
      return 'silent';
  }
}

/** An agent's usage readings are current only while it is connected. */
export function readingsCurrent(status: ConsoleStatus): boolean {
  return status === 'connected';
}

/**
 * The record under another status. A machine that is not connected keeps no
 * readings: what it last reported is not what it uses now.
 */
export function withStatus(machine: Workstation, status: ConsoleStatus): Workstation {
  if (readingsCurrent(status)) return machine.status === status ? machine : { ...machine, status };
  return { ...machine, status, cpu: null, ram: null, net: null };
}

export function isPulsing(status: ConsoleStatus): boolean {
  return status === 'connecting' || status === 'reconnecting';
}

const CAPTURE_LABELS: Readonly<Record<string, string>> = {
  PausedLocked: 'Paused — screen locked',
  CaptureFailed: 'Capture failed',
  Starting: 'Starting…',
};

/** Only the three known capture states have a label. */
export function captureLabel(captureState: string | null | undefined): string | null {
  if (typeof captureState !== 'string' || !Object.hasOwn(CAPTURE_LABELS, captureState)) return null;
  return CAPTURE_LABELS[captureState] ?? null;
}

/**
 * First letters of the first two pieces of the name split at every single
 * space; two spaces in a row leave the second piece empty.
 */
export function workstationInitials(employeeName: string | null | undefined): string {
  const name = (employeeName ?? '').trim();
  // The second piece starts after the first space; a second space right after
  // it makes that piece empty.
  const space = name.indexOf(' ');
  const second = space < 0 ? '' : firstCharacter(name.slice(space + 1, space + 3)).replace(' ', '');
  const initials = (firstCharacter(name) + second).toUpperCase();
  return initials === '' ? '?' : initials;
}

/** The first character, keeping a surrogate pair whole. */
function firstCharacter(text: string | undefined): string {
  if (text === undefined || text === '') return '';
  const code = text.charCodeAt(0);
  return code >= 0xd800 && code <= 0xdbff ? text.slice(0, 2) : text.charAt(0);
}

/** Local date and time of an instant, "Never" when there is none. */
export function formatLastSeen(utc: string | null | undefined): string {
  if (typeof utc !== 'string' || utc === '') return 'Never';
  return formatInstant(utc) ?? utc;
}

function text(value: unknown): string {
  return typeof value === 'string' ? value : '';
}

function percent(value: unknown): number | null {
  return typeof value === 'number' && Number.isFinite(value) ? value : null;
}

export function mapWorkstation(record: ServiceMachineRecord): Workstation {
  const employee = text(record.employeeName);
  const status = consoleStatus(record.status);
  const current = readingsCurrent(status);
  return {
    id: text(record.id),
    employee,
    initials: workstationInitials(employee),
    dept: text(record.department),
    email: '—',
    vm: text(record.name),
    machineCode: text(record.vmCode),
    ip: text(record.tailscaleAddress),
    os: text(record.operatingSystem),
    agent: text(record.agentVersion),
    status,
    captureState: typeof record.captureState === 'string' ? record.captureState : null,
    captureDetail: typeof record.captureDetail === 'string' ? record.captureDetail : null,
    cpu: current ? percent(record.cpuPercent) : null,
    ram: current ? percent(record.memoryPercent) : null,
    net: null,
    netLabel: '—',
    lastSeen: formatLastSeen(record.lastSeenUtc),
    hb: '—',
    displays: Array.isArray(record.displays) ? record.displays : [],
    enrollmentState: text(record.enrollmentState),
  };
}

export function mapWorkstations(records: readonly ServiceMachineRecord[]): Workstation[] {
  return records.map(mapWorkstation);
}

/**
 * Applies a status event: the record's status follows the event, and its
 * last-seen text when the event carries one. Unknown ids change nothing; the
 * same list is returned when nothing changed.
 */
export function applyStatusEvent(list: readonly Workstation[], event: StatusEvent): readonly Workstation[] {
  return applyStatusEvents(list, [event]);
}

/** Applies a burst of status events with one pass over the list and one copy. */
export function applyStatusEvents(
  list: readonly Workstation[],
  events: readonly StatusEvent[],
): readonly Workstation[] {
  let byId: Map<string, number> | null = null;
  let copy: Workstation[] | null = null;
  for (const event of events) {
    byId ??= new Map(list.map((w, i) => [w.id, i]));
    const index = byId.get(event.machineId);
    if (index === undefined) continue;
    copy ??= list.slice();
    const current = copy[index] as Workstation;
    const hasLastSeen = typeof event.lastSeenUtc === 'string' && event.lastSeenUtc !== '';
    copy[index] = {
      ...withStatus(current, consoleStatus(event.status)),
      lastSeen: hasLastSeen ? formatLastSeen(event.lastSeenUtc) : current.lastSeen,
    };
  }
  return copy ?? list;
}
