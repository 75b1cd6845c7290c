// The rules of the machines table and the details drawer that decide what is
// shown: the status filter and search, the headings, certificate badges and
// the uninstall-password edit.
import { characterCount } from '../../core/format/character-count';
import { formatCount } from '../../core/format/numbers';
import { parseInstant } from '../../core/local-date-time';
import { FLEET_NOT_LOADED, type FleetKnowledge } from '../workstations/fleet-state';
import { statusLabel, type ConsoleStatus, type Workstation } from '../workstations/workstation';
import type { Certificate } from './api';

export type StatusFilter = 'all' | ConsoleStatus;

/** The chips in the order they are shown. */
export const STATUS_FILTERS: readonly StatusFilter[] = [
  'all',
  'connected',
  'connecting',
  'reconnecting',
  'offline',
  'agentStopped',
  'updateRequired',
  'error',
];

export function filterLabel(filter: StatusFilter): string {
  return filter === 'all' ? 'All VMs' : statusLabel(filter);
}

/**
 * The lower-cased text the search runs over, one per machine: employee, machine
 * name, department, machine code and operating system. A separator no one types
 * keeps a match from running across two fields.
 */
export function searchHaystack(machine: Workstation): string {
  return [machine.employee, machine.vm, machine.dept, machine.machineCode, machine.os].join('\u0000').toLowerCase();
}

/** The search as the table applies it, prepared once per keystroke. */
export interface SearchQuery {
  /** Lower-cased and trimmed; empty when the search is blank. */
  text: string;
  /** As typed, for the address. */
  raw: string;
}

export function searchQuery(search: string): SearchQuery {
  return { text: search.trim().toLowerCase(), raw: search };
}

export function matchesMachine(
  machine: Workstation,
  filter: StatusFilter,
  query: SearchQuery,
  haystack?: string,
): boolean {
  if (filter !== 'all' && machine.status !== filter) return false;
  if (query.text === '') return true;
  const fields = haystack ?? searchHaystack(machine);
  return fields.includes(query.text) || machine.ip.includes(query.raw);
}

/** The machines that pass, in the list's order. */
export function filterMachines(
  machines: readonly Workstation[],
  filter: StatusFilter,
  search: string,
  haystacks?: readonly string[],
): Workstation[] {
  const query = searchQuery(search);
  if (filter === 'all' && query.text === '') return machines.slice();
  const shown: Workstation[] = [];
  for (let i = 0; i < machines.length; i++) {
    const machine = machines[i] as Workstation;
    if (matchesMachine(machine, filter, query, haystacks?.[i])) shown.push(machine);
  }
  return shown;
}

const plural = (count: number, noun: string): string => `${formatCount(count)} ${noun}${count === 1 ? '' : 's'}`;

/** The line under the heading: the search text, "— " and the number of rows; none without a search. */
export function resultLine(search: string, rows: number): string | null {
  const text = search.trim();
  if (text === '') return null;
  return `${text} — ${plural(rows, 'result')}`;
}

export function footerLine(rows: number, all: number): string {
  return `Showing ${formatCount(rows)} of ${formatCount(all)} virtual machines`;
}

/** The footer, which counts nothing while the fleet is unknown. */
export function fleetFooterLine(rows: number, all: number, fleet: FleetKnowledge): string {
  return fleet === 'unknown' ? FLEET_NOT_LOADED : footerLine(rows, all);
}

export const NO_MATCHES = 'No VMs match the current filter';

/** The table's one line when it shows no rows. */
export function emptyTableLine(fleet: FleetKnowledge, loading: boolean, machineCount: number): string {
  if (loading && machineCount === 0) return 'Loading…';
  return fleet === 'unknown' ? FLEET_NOT_LOADED : NO_MATCHES;
}

export function viewerLine(count: number): string | null {
  return count > 0 ? plural(count, 'viewer') : null;
}

export type CertificateBadge = 'Active' | 'Expired' | 'Revoked';

/**
 * Active only while unrevoked and unexpired; an expiry that has passed (or
 * cannot be read) wins over the status.
 */
export function certificateBadge(
  certificate: Pick<Certificate, 'status' | 'expiresUtc'>,
  now: number,
): CertificateBadge {
  const expires = parseInstant(certificate.expiresUtc);
  const expired = !Number.isFinite(expires) || expires <= now;
  if (certificate.status === 'Active' && !expired) return 'Active';
  return expired ? 'Expired' : 'Revoked';
}

export function shortThumbprint(thumbprint: string): string {
  return `${thumbprint.slice(0, 16)}…`;
}

export const PASSWORD_MIN_LENGTH = 6;
const MASK_LIMIT = 12;

/** Save is offered when the trimmed text is long enough. */
export function canSavePassword(edit: string): boolean {
  return characterCount(edit.trim()) >= PASSWORD_MIN_LENGTH;
}

/** One bullet per character, twelve at most, so the length stays vague. */
export function maskedPassword(password: string): string {
  return '•'.repeat(Math.min(characterCount(password), MASK_LIMIT));
}

export type DrawerTab =
  | 'overview'
  | 'policy'
  | 'guard'
  | 'software'
  | 'limits'
  | 'transfers'
  | 'metrics'
  | 'activity'
  | 'recordings'
  | 'report'
  | 'certificates';

export const DRAWER_TABS: readonly { id: DrawerTab; label: string }[] = [
  { id: 'overview', label: 'Overview' },
  { id: 'policy', label: 'Policy' },
  { id: 'guard', label: 'Guard' },
  { id: 'software', label: 'Software' },
  { id: 'limits', label: 'Time Limits' },
  { id: 'transfers', label: 'Transfers' },
  { id: 'metrics', label: 'Metrics' },
  { id: 'activity', label: 'Activity' },
  { id: 'recordings', label: 'Recordings' },
  { id: 'report', label: 'Report' },
  { id: 'certificates', label: 'Certificates' },
];

/** The PKCS #12 file's name. */
export function certificateFileName(machineCode: string): string {
  return `${machineCode}-agent-cert.pfx`;
}
