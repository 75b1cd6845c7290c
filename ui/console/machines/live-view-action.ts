// The machines page's ways into a machine's live view: the table's "View" and
// the drawer's "Open Live Stream". Only a connected machine can be watched.
import { statusLabel, type ConsoleStatus } from '../workstations/workstation';

export interface ViewAction {
  enabled: boolean;
  label: string;
  tooltip: string;
  /** A machine still connecting shows a spinner in place of the word. */
  busy: boolean;
}

export function tableViewAction(status: ConsoleStatus): ViewAction {
  if (status === 'connected') return { enabled: true, label: 'View', tooltip: 'Open live stream', busy: false };
  const tooltip = `VM is ${statusLabel(status)}`;
  if (status === 'connecting') return { enabled: false, label: 'Connecting', tooltip, busy: true };
  return { enabled: false, label: 'View', tooltip, busy: false };
}

export function drawerStreamAction(status: ConsoleStatus): { enabled: boolean; label: string } {
  if (status === 'connected') return { enabled: true, label: 'Open Live Stream' };
  return { enabled: false, label: status === 'connecting' ? 'Connecting…' : 'Offline' };
}
