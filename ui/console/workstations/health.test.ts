import { describe, expect, it } from 'vitest';
import { dashboardHealth, healthSummary, toneColour } from './health';
import type { ConsoleStatus } from './workstation';

describe('health summary', () => {
  it.each([
    ['an empty fleet', [], 'No VMs enrolled', 'neutral', 'No VMs enrolled'],
    [
      'connected, offline and error: attention wins',
      ['connected', 'offline', 'error'],
      '1 needs attention',
      'danger',
      '1 needs attention',
    ],
    [
      'two in the attention group',
      ['agentStopped', 'updateRequired', 'connected'],
      '2 need attention',
      'danger',
      '2 need attention',
    ],
    ['offline before transitional', ['offline', 'offline', 'connecting'], '2 offline', 'warning', '2 offline'],
    ['transitional only', ['connecting', 'reconnecting', 'connected'], '2 connecting', 'warning', '2 connecting'],
    ['one connected', ['connected'], '1 VM healthy', 'ok', 'All systems healthy'],
    ['three connected', ['connected', 'connected', 'connected'], '3 VMs healthy', 'ok', 'All systems healthy'],
  ] as [string, ConsoleStatus[], string, string, string][])('%s', (_name, statuses, label, tone, dashboard) => {
    expect(healthSummary(statuses)).toEqual({ label, tone });
    expect(dashboardHealth(statuses)).toEqual({ label: dashboard, tone });
  });

  it.each([
    ['danger', 'red'],
    ['warning', 'amber'],
    ['neutral', 'gray3'],
    ['ok', 'green'],
  ] as const)('tone %s is drawn %s', (tone, colour) => {
    expect(toneColour(tone)).toBe(colour);
  });
});
