import { describe, expect, it } from 'vitest';
import { type ServiceMachineRecord, type Workstation } from '../workstations/workstation';
import { machineFixture } from '../workstations/machine-fixture';
import {
  canSavePassword,
  certificateBadge,
  certificateFileName,
  filterLabel,
  filterMachines,
  emptyTableLine,
  fleetFooterLine,
  footerLine,
  maskedPassword,
  NO_MATCHES,
  resultLine,
  searchHaystack,
  shortThumbprint,
  STATUS_FILTERS,
  viewerLine,
  type StatusFilter,
} from './machine-rules';
import { FLEET_NOT_LOADED } from '../workstations/fleet-state';

const machine = (over: Partial<ServiceMachineRecord>): Workstation => machineFixture('vm', over);

// A small fleet: one of each kind of match, in a fixed order.
const FLEET: Workstation[] = [
  machine({
    id: 'a',
    employeeName: 'Ada Lovelace',
    department: 'Engineering',
    name: 'ENG-WS-01',
    vmCode: 'VM-0001',
    tailscaleAddress: '100.64.0.11',
    operatingSystem: 'Windows 11 Pro',
    status: 'Online',
  }),
  machine({
    id: 'b',
    employeeName: 'Grace Hopper',
    department: 'QA',
    name: 'QA-WS-02',
    vmCode: 'VM-0002',
    tailscaleAddress: '100.64.1.2',
    operatingSystem: 'Ubuntu 22.04 LTS',
    status: 'Offline',
  }),
  machine({
    id: 'c',
    employeeName: 'Alan Turing',
    department: 'Finance',
    name: 'FIN-WS-03',
    vmCode: 'VM-0003',
    tailscaleAddress: '100.100.2.3',
    operatingSystem: 'macOS Ventura',
    status: 'Connecting',
  }),
  machine({
    id: 'd',
    employeeName: 'Linus Quay',
    department: 'Design',
    name: 'DES-WS-04',
    vmCode: 'VM-0104',
    tailscaleAddress: '100.64.0.111',
    operatingSystem: 'Windows 10 Pro',
    status: 'Maintenance',
  }),
  machine({
    id: 'e',
    employeeName: 'Ada Byron',
    department: 'HR',
    name: 'HR-WS-05',
    vmCode: 'VM-0005',
    tailscaleAddress: '100.65.9.9',
    operatingSystem: 'Windows 11 Pro',
    status: 'Error',
  }),
];

const ids = (list: readonly Workstation[]) => list.map((m) => m.id).join(',');

describe('machines table filter and search', () => {
  it.each<[string, StatusFilter, string, string]>([
    ['all with a blank search shows every row in order', 'all', '', 'a,b,c,d,e'],
    ['spaces only count as blank', 'all', '   ', 'a,b,c,d,e'],
    ['employee name, any case', 'all', 'ADA', 'a,e'],
    ['search text is trimmed', 'all', '  grace  ', 'b'],
    ['machine name', 'all', 'fin-ws', 'c'],
    ['department', 'all', 'design', 'd'],
    ['machine code', 'all', 'vm-01', 'd'],
    ['operating system', 'all', 'ubuntu', 'b'],
    ['address as typed matches part of an address', 'all', '100.64.0.11', 'a,d'],
    ['address with spaces around is not trimmed, so it does not match', 'all', ' 100.64.1.2 ', ''],
    ['no cross-field match between name and department', 'all', 'lovelaceengineering', ''],
    ['status alone: offline', 'offline', '', 'b,d'],
    ['status alone: connecting', 'connecting', '', 'c'],
    ['offline with a search shows only offline machines whose fields match', 'offline', 'qa', 'b'],
    ['offline with a search matching only a connected machine shows nothing', 'offline', 'ada', ''],
    ['error with an address', 'error', '100.65', 'e'],
    ['a filter with no machine in it', 'updateRequired', '', ''],
  ])('%s', (_name, filter, search, expected) => {
    expect(ids(filterMachines(FLEET, filter, search))).toBe(expected);
  });

  it('prepared search texts give the same rows as searching each machine', () => {
    const haystacks = FLEET.map(searchHaystack);
    for (const search of ['ada', 'ws-0', '100.64', 'windows']) {
      expect(ids(filterMachines(FLEET, 'all', search, haystacks))).toBe(ids(filterMachines(FLEET, 'all', search)));
    }
  });

  it('chips read All VMs and then the status labels in their order', () => {
    expect(STATUS_FILTERS.map(filterLabel)).toEqual([
      'All VMs',
      'Connected',
      'Connecting',
      'Reconnecting',
      'Offline',
      'Agent Stopped',
      'Update Required',
      'Error',
    ]);
  });
});

describe('headings and counts', () => {
  it.each([
    ['', 3, null],
    ['   ', 3, null],
    ['ada', 1, 'ada — 1 result'],
    [' ada ', 2, 'ada — 2 results'],
    ['zzz', 0, 'zzz — 0 results'],
    ['vm', 1234, 'vm — 1,234 results'],
  ])('search %j with %i rows', (search, rows, line) => {
    expect(resultLine(search, rows)).toBe(line);
  });

  it.each([
    [0, 0, 'Showing 0 of 0 virtual machines'],
    [1, 5, 'Showing 1 of 5 virtual machines'],
    [4999, 5000, 'Showing 4,999 of 5,000 virtual machines'],
  ])('footer for %i of %i', (rows, all, text) => {
    expect(footerLine(rows, all)).toBe(text);
  });

  it.each([
    ['an unknown fleet counts nothing', 'unknown', 0, 0, FLEET_NOT_LOADED],
    ['a current empty fleet counts its zeros', 'current', 0, 0, 'Showing 0 of 0 virtual machines'],
    ['a stale fleet counts the last list', 'stale', 2, 5, 'Showing 2 of 5 virtual machines'],
  ] as const)('footer: %s', (_name, fleet, rows, all, text) => {
    expect(fleetFooterLine(rows, all, fleet)).toBe(text);
  });

  it.each([
    ['the first load', 'loading', true, 0, 'Loading…'],
    ['a retry after a failed first load', 'unknown', true, 0, 'Loading…'],
    ['a failed first load', 'unknown', false, 0, FLEET_NOT_LOADED],
    ['a filter that matches nothing', 'current', false, 4, NO_MATCHES],
    ['an empty fleet', 'current', false, 0, NO_MATCHES],
    ['a stale list that matches nothing', 'stale', false, 4, NO_MATCHES],
  ] as const)('the empty table after %s', (_name, fleet, loading, machines, text) => {
    expect(emptyTableLine(fleet, loading, machines)).toBe(text);
  });

  it.each([
    [0, null],
    [-1, null],
    [1, '1 viewer'],
    [2, '2 viewers'],
  ])('%i active viewers', (count, text) => {
    expect(viewerLine(count)).toBe(text);
  });
});

describe('certificate badge', () => {
  const now = Date.parse('2026-12-15T08:00:00Z');
  it.each([
    ['active and unexpired', 'Active', '2027-12-15T08:00:00Z', 'Active'],
    ['active but expired', 'Active', '2026-12-01T00:00:00Z', 'Expired'],
    ['active and expiring exactly now', 'Active', '2026-12-15T08:00:00Z', 'Expired'],
    ['revoked and unexpired', 'Revoked', '2027-12-15T08:00:00Z', 'Revoked'],
    ['any other status, unexpired', 'Suspended', '2027-12-15T08:00:00Z', 'Revoked'],
    ['revoked and expired', 'Revoked', '2025-01-01T00:00:00Z', 'Expired'],
    ['an unreadable expiry is not trusted as valid', 'Active', 'soon', 'Expired'],
  ])('%s', (_name, status, expiresUtc, badge) => {
    expect(certificateBadge({ status, expiresUtc }, now)).toBe(badge);
  });

  it('shows the first sixteen characters of the thumbprint', () => {
    expect(shortThumbprint('0123456789ABCDEF0123')).toBe('0123456789ABCDEF…');
  });

  it('names the file after the machine code', () => {
    expect(certificateFileName('VM-0042')).toBe('VM-0042-agent-cert.pfx');
  });
});

describe('uninstall password', () => {
  it.each([
    ['six characters', 'abcdef', true],
    ['six characters with spaces around', '  abcdef  ', true],
    ['five characters with spaces around', '  abcde  ', false],
    ['five characters', 'abcde', false],
    ['spaces only', '        ', false],
    ['empty', '', false],
    ['inner spaces count', 'ab  cd', true],
    // Characters are code points, as the service counts them, not UTF-16 units.
    ['six Cyrillic letters', 'пароль', true],
    ['five Cyrillic letters', 'парол', false],
    ['six CJK characters', '密码很安全吗', true],
    ['five CJK characters', '密码很安全', false],
    ['three emoji, six UTF-16 units', '🔑🔑🔑', false],
    ['six emoji', '🔑🔐🔒🔓🔏🧩', true],
    ['three letters each with a combining mark, six code points', 'e\u0301e\u0301e\u0301', true],
    ['five precomposed accented letters', 'ééééé', false],
  ])('%s (%j): Save offered = %s', (_name, text, offered) => {
    expect(canSavePassword(text)).toBe(offered);
  });

  it.each([
    ['abc', '•••'],
    ['abcdefghijkl', '••••••••••••'],
    ['a much longer secret than twelve', '••••••••••••'],
    ['🔑🔑🔑', '•••'],
  ])('%j is shown as one bullet per character up to twelve', (password, mask) => {
    expect(maskedPassword(password)).toBe(mask);
  });
});
