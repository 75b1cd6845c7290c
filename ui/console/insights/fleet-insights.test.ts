import { describe, expect, it } from 'vitest';
import { plainText } from '../../core/format/names-in-text';
import { mapWorkstation, type Workstation } from '../workstations/workstation';
import {
  CONSENT_SENTENCE,
  countFleet,
  fleetInsights,
  NO_ALERTS_SENTENCE,
  NO_VMS_REGISTERED,
  TICKETS_SENTENCE,
} from './fleet-insights';

let next = 0;
function machine(status: string, name = `PC-${++next}`, employee = `Person ${next}`): Workstation {
  return mapWorkstation({
    id: `vm-${++next}`,
    employeeName: employee,
    department: 'Ops',
    name,
    vmCode: '',
    tailscaleAddress: '',
    operatingSystem: '',
    agentVersion: '',
    status,
    enrollmentState: 'Enrolled',
  });
}

const many = (count: number, status: string, prefix = status) =>
  Array.from({ length: count }, (_, i) => machine(status, `${prefix}-${i + 1}`));

const texts = (machines: Workstation[]) => fleetInsights(countFleet(machines)).map((i) => plainText(i.text));

describe('fleet counts', () => {
  it('counts every status, the attention and transitional groups and distinct people', () => {
    const fleet = [
      machine('Online', 'A', 'Ada'),
      machine('Online', 'B', 'Ada'),
      machine('Error', 'C', 'Bob'),
      machine('AgentStopped', 'D', ''),
      machine('UpdateRequired', 'E', '  '),
      machine('Connecting', 'F', 'Cy'),
      machine('Reconnecting', 'G', 'Di'),
      machine('Maintenance', 'H', 'Ed'),
    ];
    const counts = countFleet(fleet);
    expect(counts.total).toBe(8);
    expect(counts.byStatus).toEqual({
      connected: 2,
      connecting: 1,
      reconnecting: 1,
      agentStopped: 1,
      updateRequired: 1,
      error: 1,
      offline: 1,
    });
    expect(counts.attention).toBe(3);
    expect(counts.transitional).toBe(2);
    // Ada twice counts once; empty and blank names are nobody.
    expect(counts.people).toBe(5);
  });
});

describe('fleet insights', () => {
  it('with no machines: not registered, then the two fixed sentences only', () => {
    const insights = fleetInsights(countFleet([])).map((i) => ({ ...i, text: plainText(i.text) }));
    expect(insights).toEqual([
      { text: NO_VMS_REGISTERED, colour: 'amber' },
      { text: TICKETS_SENTENCE, colour: 'green' },
      { text: CONSENT_SENTENCE, colour: 'green' },
    ]);
  });

  it.each([
    [1, 1, '1 of 1 VM is currently connected and available.', 'green'],
    [2, 3, '2 of 3 VMs are currently connected and available.', 'green'],
    [0, 2, '0 of 2 VMs are currently connected and available.', 'amber'],
    [0, 1, '0 of 1 VM are currently connected and available.', 'amber'],
  ])('%i connected of %i reads "%s" in %s', (connected, total, text, colour) => {
    const fleet = [...many(connected, 'Online'), ...many(total - connected, 'Offline')];
    const first = fleetInsights(countFleet(fleet))[0];
    expect({ ...first, text: plainText(first?.text ?? []) }).toEqual({ text, colour });
  });

  it.each([
    ['one offline machine, named', many(1, 'Offline', 'Lab'), '1 VM offline (Lab-1).'],
    ['two offline machines, both named', many(2, 'Offline', 'Lab'), '2 VMs offline (Lab-1, Lab-2).'],
    ['three offline machines: two names and ", …"', many(3, 'Offline', 'Lab'), '3 VMs offline (Lab-1, Lab-2, …).'],
    ['an offline machine without a name', [machine('Offline', '')], '1 VM offline.'],
    ['one error', many(1, 'Error'), '1 VM reporting an agent error and needs review.'],
    ['two errors', many(2, 'Error'), '2 VMs reporting an agent error and need review.'],
    ['one stopped agent', many(1, 'AgentStopped'), '1 VM has a stopped monitoring agent.'],
    ['three stopped agents', many(3, 'AgentStopped'), '3 VMs have a stopped monitoring agent.'],
    ['one update', many(1, 'UpdateRequired'), '1 VM needs an agent update.'],
    ['two updates', many(2, 'UpdateRequired'), '2 VMs need an agent update.'],
    ['one reconnecting', many(1, 'Reconnecting'), '1 VM currently reconnecting.'],
    ['four reconnecting', many(4, 'Reconnecting'), '4 VMs currently reconnecting.'],
    ['one connecting', many(1, 'Connecting', 'New'), '1 VM still connecting and not yet available (New-1).'],
    [
      'three connecting',
      many(3, 'Connecting', 'New'),
      '3 VMs still connecting and not yet available (New-1, New-2, …).',
    ],
  ])('%s', (_, fleet, sentence) => {
    const shown = texts(fleet);
    expect(shown).toContain(sentence);
    expect(shown).not.toContain(NO_ALERTS_SENTENCE);
  });

  it('problem sentences carry their colours: errors and stopped agents red, the rest amber', () => {
    const fleet = [...many(1, 'Error'), ...many(1, 'AgentStopped'), ...many(1, 'UpdateRequired')];
    const colours = Object.fromEntries(fleetInsights(countFleet(fleet)).map((i) => [plainText(i.text), i.colour]));
    expect(colours['1 VM reporting an agent error and needs review.']).toBe('red');
    expect(colours['1 VM has a stopped monitoring agent.']).toBe('red');
    expect(colours['1 VM needs an agent update.']).toBe('amber');
  });

  it('a healthy fleet closes with "No system alerts require administrator review."', () => {
    expect(texts(many(3, 'Online'))).toEqual([
      '3 of 3 VMs are currently connected and available.',
      TICKETS_SENTENCE,
      CONSENT_SENTENCE,
      NO_ALERTS_SENTENCE,
    ]);
  });

  it('is cut to six: the connected sentence and the first five problems', () => {
    const fleet = [
      ...many(1, 'Online'),
      ...many(1, 'Offline', 'Off'),
      ...many(1, 'Error'),
      ...many(1, 'AgentStopped'),
      ...many(1, 'UpdateRequired'),
      ...many(1, 'Reconnecting'),
      ...many(1, 'Connecting'),
    ];
    expect(texts(fleet)).toEqual([
      '1 of 7 VMs is currently connected and available.',
      '1 VM offline (Off-1).',
      '1 VM reporting an agent error and needs review.',
      '1 VM has a stopped monitoring agent.',
      '1 VM needs an agent update.',
      '1 VM currently reconnecting.',
    ]);
  });

  it('problems come in their fixed order whatever the fleet order', () => {
    const fleet = [...many(1, 'Connecting', 'C'), ...many(1, 'Error'), ...many(1, 'Offline', 'O')];
    expect(texts(fleet).slice(0, 4)).toEqual([
      '0 of 3 VMs are currently connected and available.',
      '1 VM offline (O-1).',
      '1 VM reporting an agent error and needs review.',
      '1 VM still connecting and not yet available (C-1).',
    ]);
  });
});
