import { describe, expect, it } from 'vitest';
import { plainText } from '../../core/format/names-in-text';
import type { ConsoleStatus, Workstation } from '../workstations/workstation';
import {
  BELL_UNKNOWN,
  bellCount,
  bellTooltip,
  buildNotifications,
  clearLine,
  nameList,
  panelBody,
  type BreakState,
  type NotificationItem,
  type PanelBody,
} from './notifications';
import { notificationInputs } from './notification-inputs-fixture';

function machine(
  id: string,
  vm: string,
  employee: string,
  status: ConsoleStatus = 'connected',
  capture?: [string, string?],
): Workstation {
  return {
    id,
    employee,
    initials: '',
    dept: '',
    email: '',
    vm,
    machineCode: id,
    ip: '',
    os: '',
    agent: '',
    status,
    captureState: capture?.[0] ?? null,
    captureDetail: capture?.[1] ?? null,
    cpu: null,
    ram: null,
    net: null,
    netLabel: '',
    lastSeen: '',
    hb: '',
    displays: [],
    enrollmentState: 'Enrolled',
  };
}

const inputs = notificationInputs;

/** Items with their bodies as read; the panel's view test shows how the names are isolated. */
const shown = (items: NotificationItem[]) => items.map((item) => ({ ...item, body: plainText(item.body) }));

const only = (items: NotificationItem[]) => {
  expect(items).toHaveLength(1);
  return shown(items)[0] as Omit<NotificationItem, 'body'> & { body: string };
};

describe('name lists', () => {
  it.each([
    [[], ''],
    [['A'], 'A'],
    [['A', 'B'], 'A, B'],
    [['A', 'B', 'C'], 'A, B, C'],
    [['A', 'B', 'C', 'D'], 'A, B, C and 1 more'],
    [['A', 'B', 'C', 'D', 'E', 'F'], 'A, B, C and 3 more'],
  ])('%j reads %j', (names, text) => {
    expect(plainText(nameList(names))).toBe(text);
  });

  it('keeps each name a piece of its own, apart from the words that join them', () => {
    expect(nameList(['A', 'B', 'C', 'D'])).toEqual([
      { name: 'A' },
      ', ',
      { name: 'B' },
      ', ',
      { name: 'C' },
      ' and 1 more',
    ]);
  });
});

describe('watch-list items', () => {
  it('four lockouts A–D name the first three and one more', () => {
    const lockouts = ['A', 'B', 'C', 'D'].map((name) => ({ machineId: `vm-${name}`, employeeName: name }));
    expect(only(buildNotifications(inputs({ tamperLockouts: lockouts })))).toEqual({
      kind: 'tamperLockout',
      severity: 'error',
      title: '4 machines are locked for a tamper violation',
      body: 'A, B, C and 1 more',
    });
  });

  it.each([
    ['the employee of the listed machine', [machine('m1', 'PC-01', 'Ada Byron')], 'Entry Name', 'Ada Byron'],
    ['the machine name when the machine has no employee', [machine('m1', 'PC-01', '')], 'Entry Name', 'PC-01'],
    ['the entry’s own employee name for an unknown machine', [], 'Entry Name', 'Entry Name'],
    ['the machine id when nothing else is known', [], '', 'm1'],
  ])('an entry is named by %s', (_, machines, employeeName, name) => {
    const item = only(buildNotifications(inputs({ machines, maintenance: [{ machineId: 'm1', employeeName }] })));
    expect(item).toEqual({
      kind: 'maintenanceMode',
      severity: 'warning',
      title: '1 machine has protection suspended (maintenance mode)',
      body: name,
    });
  });

  it.each([
    [1, '1 install is waiting for your approval', 'setup.exe on Ann'],
    [2, '2 installs are waiting for your approval', 'setup.exe on Ann, setup.exe on Ann'],
  ])('%i pending install(s)', (count, title, names) => {
    const entry = { machineId: 'x', employeeName: 'Ann', processName: 'setup.exe' };
    const item = only(buildNotifications(inputs({ pendingInstalls: Array(count).fill(entry) })));
    expect(item.severity).toBe('warning');
    expect(item.title).toBe(title);
    expect(item.body).toBe(`${names} — open the computer's Software tab to approve or deny.`);
  });

  it.each([
    ['with a site', 'wetransfer.com', 'a.zip to wetransfer.com from Ann'],
    ['without a site', null, 'a.zip from Ann'],
  ])('a pending transfer %s', (_, site, name) => {
    const entry = { machineId: 'x', employeeName: 'Ann', fileName: 'a.zip', site };
    const item = only(buildNotifications(inputs({ pendingTransfers: [entry] })));
    expect(item.title).toBe('1 zip file is waiting for your approval');
    expect(item.body).toBe(`${name} — open the computer's Transfers tab to approve or deny.`);
  });
});

describe('machine items', () => {
  it('a capture failure on an erroring machine counts once, under capture, with the first detail', () => {
    const items = buildNotifications(
      inputs({
        machines: [
          machine('1', 'PC-1', 'A', 'error', ['CaptureFailed']),
          machine('2', 'PC-2', 'B', 'connected', ['CaptureFailed', 'Desktop locked']),
          machine('3', 'PC-3', 'C', 'error'),
        ],
      }),
    );
    expect(shown(items)).toEqual([
      {
        kind: 'captureFailed',
        severity: 'error',
        title: 'Screen capture failed on 2 machines',
        body: 'PC-1, PC-2 — Desktop locked',
      },
      { kind: 'vmError', severity: 'error', title: '1 machine is reporting an error', body: 'PC-3' },
    ]);
  });

  it('a capture failure without any detail has no dash', () => {
    const item = only(
      buildNotifications(inputs({ machines: [machine('1', 'PC-1', 'A', 'connected', ['CaptureFailed'])] })),
    );
    expect(item.title).toBe('Screen capture failed on 1 machine');
    expect(item.body).toBe('PC-1');
  });

  it.each<[ConsoleStatus, string | null]>([
    ['offline', '1 machine is not reporting'],
    ['agentStopped', '1 machine is not reporting'],
    ['updateRequired', '1 agent needs updating'],
    ['connected', null],
    ['connecting', null],
    ['reconnecting', null],
  ])('status %s gives %j', (status, title) => {
    const items = buildNotifications(inputs({ machines: [machine('1', 'PC-1', 'A', status)] }));
    expect(items.map((item) => item.title)).toEqual(title ? [title] : []);
  });

  it('two agents need updating', () => {
    const items = buildNotifications(
      inputs({ machines: [machine('1', 'PC-1', 'A', 'updateRequired'), machine('2', 'PC-2', 'B', 'updateRequired')] }),
    );
    expect(only(items)).toMatchObject({ title: '2 agents need updating', body: 'PC-1, PC-2', severity: 'warning' });
  });
});

describe('break and link items', () => {
  const breaks = (entries: [string, BreakState][]) => new Map(entries);

  it('splits machines on break into overstays and ordinary breaks, named by employee, else machine', () => {
    const items = buildNotifications(
      inputs({
        machines: [
          machine('1', 'PC-1', 'Ann'),
          machine('2', 'PC-2', ''),
          machine('3', 'PC-3', 'Cy'),
          machine('4', 'PC-4', 'Di'),
        ],
        breaks: breaks([
          ['1', { onBreak: true, activeBreakIsOverstay: true }],
          ['2', { onBreak: true, activeBreakIsOverstay: false }],
          ['3', { onBreak: true, activeBreakIsOverstay: false }],
          ['4', { onBreak: false, activeBreakIsOverstay: false }],
        ]),
      }),
    );
    expect(shown(items)).toEqual([
      { kind: 'breakOverstay', severity: 'warning', title: '1 employee is over their break', body: 'Ann' },
      { kind: 'breakActive', severity: 'info', title: '2 employees are on a break', body: 'PC-2, Cy' },
    ]);
  });

  it('a link that is down gives its own item; other link states give none', () => {
    expect(only(buildNotifications(inputs({ liveStatus: 'down' })))).toEqual({
      kind: 'liveStatusDown',
      severity: 'error',
      title: 'Live status is not updating',
      body: 'Statuses on this page are as of the last successful update, not now.',
    });
    for (const status of ['live', 'connecting', 'reconnecting'] as const) {
      expect(buildNotifications(inputs({ liveStatus: status }))).toEqual([]);
    }
  });
});

it('items come in the fixed order of kinds', () => {
  const entry = { machineId: '9', employeeName: 'E' };
  const items = buildNotifications(
    inputs({
      machines: [
        machine('1', 'PC-1', 'A', 'updateRequired'),
        machine('2', 'PC-2', 'B', 'offline'),
        machine('3', 'PC-3', 'C', 'error'),
        machine('4', 'PC-4', 'D', 'connected', ['CaptureFailed']),
        machine('5', 'PC-5', 'F'),
        machine('6', 'PC-6', 'G'),
      ],
      liveStatus: 'down',
      breaks: new Map([
        ['5', { onBreak: true, activeBreakIsOverstay: false }],
        ['6', { onBreak: true, activeBreakIsOverstay: true }],
      ]),
      tamperLockouts: [entry],
      maintenance: [entry],
      pendingInstalls: [{ ...entry, processName: 'p.exe' }],
      pendingTransfers: [{ ...entry, fileName: 'f.zip', site: null }],
    }),
  );
  expect(items.map((item) => item.kind)).toEqual([
    'tamperLockout',
    'installPending',
    'fileTransferPending',
    'maintenanceMode',
    'breakOverstay',
    'breakActive',
    'liveStatusDown',
    'captureFailed',
    'vmError',
    'vmSilent',
    'agentUpdate',
  ]);
});

describe('the bell and the panel body', () => {
  it.each([
    [0, 'Notifications'],
    [1, '1 notification'],
    [2, '2 notifications'],
    [11, '11 notifications'],
  ])('%i items: tooltip %j', (count, text) => {
    expect(bellTooltip(count)).toBe(text);
  });

  const item: NotificationItem = { kind: 'vmError', severity: 'error', title: 't', body: ['b'] };

  it.each([
    [
      'a failed machine list leaves the count unknown, not smaller',
      { kind: 'failed', message: 'Boom' },
      [item],
      null,
      BELL_UNKNOWN,
    ],
    ['the first load counts what is known so far', { kind: 'checking' }, [item], 1, '1 notification'],
    ['items are counted', { kind: 'items', items: [item, item] }, [item, item], 2, '2 notifications'],
    ['clear counts none', { kind: 'clear', machineCount: 3 }, [], 0, 'Notifications'],
  ] as const)('bell count: %s', (_, body, items, count, tooltip) => {
    expect(bellCount(body as PanelBody, items)).toBe(count);
    expect(bellTooltip(bellCount(body as PanelBody, items))).toBe(tooltip);
  });
  it.each([
    ['a failed load wins over everything', { message: 'Boom' }, true, 0, [item], { kind: 'failed', message: 'Boom' }],
    ['a failed load wins over items', { message: 'Boom' }, false, 3, [item], { kind: 'failed', message: 'Boom' }],
    ['a load with nothing held is checking', null, true, 0, [item], { kind: 'checking' }],
    ['a reload over held machines shows the items', null, true, 2, [item], { kind: 'items', items: [item] }],
    ['no items is clear', null, false, 5, [], { kind: 'clear', machineCount: 5 }],
    ['a reload over held machines without items is clear', null, true, 1, [], { kind: 'clear', machineCount: 1 }],
    ['no machines and no load is clear with 0', null, false, 0, [], { kind: 'clear', machineCount: 0 }],
  ])('%s', (_, error, loading, count, items, body) => {
    expect(panelBody(error, loading, count, items)).toEqual(body);
  });

  it.each([
    [0, '0 machines checked · no one on break.'],
    [1, '1 machine checked · no one on break.'],
    [40, '40 machines checked · no one on break.'],
  ])('the clear line for %i', (count, text) => {
    expect(clearLine(count)).toBe(text);
  });
});
