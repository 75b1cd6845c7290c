import { describe, expect, it } from 'vitest';
import { CONSOLE_STATUSES, type ConsoleStatus } from '../workstations/workstation';
import { drawerStreamAction, tableViewAction } from './live-view-action';

describe('the table View action by status', () => {
  const expected: Record<ConsoleStatus, [boolean, string, string, boolean]> = {
    connected: [true, 'View', 'Open live stream', false],
    connecting: [false, 'Connecting', 'VM is Connecting', true],
    reconnecting: [false, 'View', 'VM is Reconnecting', false],
    agentStopped: [false, 'View', 'VM is Agent Stopped', false],
    updateRequired: [false, 'View', 'VM is Update Required', false],
    error: [false, 'View', 'VM is Error', false],
    offline: [false, 'View', 'VM is Offline', false],
  };
  it.each(CONSOLE_STATUSES.map((status) => [status, ...expected[status]] as const))(
    '%s: enabled %s, "%s", tooltip "%s", spinner %s',
    (status, enabled, label, tooltip, busy) => {
      expect(tableViewAction(status)).toEqual({ enabled, label, tooltip, busy });
    },
  );
});

describe('the drawer footer action by status', () => {
  const expected: Record<ConsoleStatus, [boolean, string]> = {
    connected: [true, 'Open Live Stream'],
    connecting: [false, 'Connecting…'],
    reconnecting: [false, 'Offline'],
    agentStopped: [false, 'Offline'],
    updateRequired: [false, 'Offline'],
    error: [false, 'Offline'],
    offline: [false, 'Offline'],
  };
  it.each(CONSOLE_STATUSES.map((status) => [status, ...expected[status]] as const))(
    '%s: enabled %s, "%s"',
    (status, enabled, label) => {
      expect(drawerStreamAction(status)).toEqual({ enabled, label });
    },
  );
});
