import { describe, expect, it } from 'vitest';
import { countFleet } from '../insights/fleet-insights';
import { mapWorkstation, type ConsoleStatus, type Workstation } from '../workstations/workstation';
import type { ActivitySummary } from './api';
import {
  activityBars,
  attentionFootnote,
  attentionMachines,
  calmAttentionLine,
  connectedFootnote,
  durationText,
  firstName,
  formatUptime,
  greetingLine,
  intelligencePill,
  noMatchLine,
  peopleFootnote,
  productiveShare,
  resultLine,
  uptimePercent,
  uptimeTrend,
} from './figures';

let next = 0;
function machine(status: string): Workstation {
  next++;
  return mapWorkstation({
    id: `vm-${next}`,
    employeeName: `Person ${next}`,
    department: '',
    name: `PC-${next}`,
    vmCode: '',
    tailscaleAddress: '',
    operatingSystem: '',
    agentVersion: '',
    status,
    enrollmentState: 'Enrolled',
  });
}

const summary = (over: Partial<ActivitySummary> = {}): ActivitySummary => ({
  totalSeconds: 0,
  productiveSeconds: 0,
  neutralSeconds: 0,
  unproductiveSeconds: 0,
  unknownSeconds: 0,
  ...over,
});

describe('uptime and its trend', () => {
  it.each([
    [0, 0, 0, '0.0%', null],
    [3, 5, 60, '60.0%', { up: true, mark: '▲', colour: 'green', text: '60.0%' }],
    [2, 5, 40, '40.0%', { up: false, mark: '▼', colour: 'red', text: '40.0%' }],
    [1, 3, 33.3, '33.3%', { up: false, mark: '▼', colour: 'red', text: '33.3%' }],
    [2, 3, 66.7, '66.7%', { up: true, mark: '▲', colour: 'green', text: '66.7%' }],
    [5, 5, 100, '100.0%', { up: true, mark: '▲', colour: 'green', text: '100.0%' }],
    // 599 of 1000 is 59.9: just below the line.
    [599, 1000, 59.9, '59.9%', { up: false, mark: '▼', colour: 'red', text: '59.9%' }],
  ])('%i of %i: uptime %d (%s), trend %o', (connected, total, uptime, text, trend) => {
    expect(uptimePercent(connected, total)).toBe(uptime);
    expect(formatUptime(uptimePercent(connected, total))).toBe(text);
    expect(uptimeTrend(connected, total)).toEqual(trend);
  });
});

describe('figure footnotes', () => {
  it.each([
    [0, '0 people monitored'],
    [1, '1 person monitored'],
    [2, '2 people monitored'],
    [1200, '1200 people monitored'],
  ])('people %i: "%s"', (people, text) => {
    expect(peopleFootnote(people)).toBe(text);
  });

  it.each([
    [3, 0, 'error / stopped / update'],
    [1, 4, 'error / stopped / update'],
    [0, 2, '2 still connecting'],
    [0, 1, '1 still connecting'],
    [0, 0, 'All healthy'],
  ])('attention %i, transitional %i: "%s"', (attention, transitional, text) => {
    expect(attentionFootnote(attention, transitional)).toBe(text);
  });

  it('connected footnote names both counts', () => {
    expect(connectedFootnote(3, 5)).toBe('3 of 5 online');
  });
});

describe('first name', () => {
  it.each([
    ['Ada Lovelace', 'Ada'],
    ['  Grace  Hopper ', 'Grace'],
    ['Plato', 'Plato'],
    ['', 'there'],
    ['   ', 'there'],
    [null, 'there'],
    [undefined, 'there'],
  ])('%o → %s', (name, first) => {
    expect(firstName(name)).toBe(first);
  });
});

describe('duration text', () => {
  it.each([
    [0, '0h 0m'],
    [11220, '3h 7m'],
    [11249, '3h 7m'],
    [11250, '3h 8m'],
    [3599, '0h 60m'],
    [86400, '24h 0m'],
    [-5, '0h 0m'],
    [Number.NaN, '0h 0m'],
  ])('%d seconds: %s', (seconds, text) => {
    expect(durationText(seconds)).toBe(text);
  });
});

describe('productive share', () => {
  it.each([
    ['no summary', null, 0],
    ['nothing tracked', summary(), 0],
    ['a third', summary({ totalSeconds: 300, productiveSeconds: 100 }), 33],
    ['two thirds', summary({ totalSeconds: 300, productiveSeconds: 200 }), 67],
    ['everything', summary({ totalSeconds: 50, productiveSeconds: 50 }), 100],
  ])('%s: %i %%', (_, value, share) => {
    expect(productiveShare(value)).toBe(share);
  });
});

describe('activity bars', () => {
  it('are proportional to the largest, labelled in rounded hours, with one-decimal tooltips', () => {
    const bars = activityBars(
      summary({ productiveSeconds: 36000, neutralSeconds: 9000, unproductiveSeconds: 1800, unknownSeconds: 0 }),
    );
    expect(bars.map((b) => [b.label, b.colour, b.caption, b.tooltip, b.height])).toEqual([
      ['Productive', 'green', '10h', 'Productive: 10.0h', 100],
      ['Neutral', 'blue', '3h', 'Neutral: 2.5h', 25],
      ['Unprod.', 'amber', '1h', 'Unprod.: 0.5h', 5],
      ['Unknown', 'gray3', '0h', 'Unknown: 0.0h', 0],
    ]);
  });

  it('an empty week or no summary gives four empty bars, not a division by zero', () => {
    for (const value of [null, summary()]) {
      expect(activityBars(value).map((b) => b.height)).toEqual([0, 0, 0, 0]);
    }
  });
});

describe('needs attention', () => {
  it.each([
    [0, 'All systems healthy — nothing needs review.'],
    [1, 'Nothing needs review — but 1 machine is still connecting.'],
    [3, 'Nothing needs review — but 3 machines are still connecting.'],
  ])('with %i transitional machines: "%s"', (transitional, text) => {
    expect(calmAttentionLine(transitional)).toBe(text);
  });

  it('lists at most six attention machines, in list order', () => {
    const fleet = [machine('Online'), ...Array.from({ length: 8 }, () => machine('Error')), machine('AgentStopped')];
    const listed = attentionMachines(fleet);
    expect(listed).toHaveLength(6);
    expect(listed.map((m) => m.id)).toEqual(fleet.slice(1, 7).map((m) => m.id));
  });

  it('leaves out connected, offline and transitional machines', () => {
    const fleet = ['Online', 'Offline', 'Connecting', 'Reconnecting', 'UpdateRequired', 'AgentStopped'].map(machine);
    expect(attentionMachines(fleet).map((m) => m.status)).toEqual(['updateRequired', 'agentStopped']);
  });
});

describe('the System Intelligence pill', () => {
  const pill = (...statuses: string[]) => {
    const fleet = statuses.map(machine);
    return intelligencePill(
      countFleet(fleet),
      fleet.map((m) => m.status as ConsoleStatus),
    );
  };

  it.each([
    [[], 'Nothing enrolled', 'gray3'],
    [['Online', 'Online'], 'All systems operational', 'green'],
    [['Online', 'Error'], '1 VM needs review', 'red'],
    [['Error', 'UpdateRequired', 'Offline'], '2 VMs need review', 'red'],
    [['Online', 'Offline'], '1 offline', 'amber'],
    [['Online', 'Connecting', 'Reconnecting'], '2 connecting', 'amber'],
  ] as const)('%o: "%s" in %s', (statuses, label, colour) => {
    expect(pill(...statuses)).toEqual({ label, colour });
  });
});

describe('search lines and the greeting', () => {
  it.each([
    [0, 'zz', '— 0 results for "zz"'],
    [1, 'ada', '— 1 result for "ada"'],
    [12, 'ops', '— 12 results for "ops"'],
  ])('%i matches for %s', (matches, text, line) => {
    expect(resultLine(matches, text)).toBe(line);
  });

  it('no match quotes the search text in straight quotes', () => {
    expect(noMatchLine('nobody')).toBe('No results match "nobody"');
  });

  it('the date line names weekday, month and day in full', () => {
    expect(greetingLine(new Date(2026, 11, 15, 9, 30))).toBe("Tuesday, December 15 · Here's how your estate is doing.");
  });
});
