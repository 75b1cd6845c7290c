import { describe, expect, it } from 'vitest';
import {
  applyStatusEvent,
  captureLabel,
  consoleStatus,
  formatLastSeen,
  mapWorkstation,
  statusColour,
  statusGroup,
  statusLabel,
  readingsCurrent,
  withStatus,
  workstationInitials,
  type ServiceMachineRecord,
  type Workstation,
} from './workstation';

const record = (over: Partial<ServiceMachineRecord> = {}): ServiceMachineRecord => ({
  id: 'vm-1',
  employeeName: 'Ada Lovelace',
  department: 'Engineering',
  name: 'ADA-PC',
  vmCode: 'VM-0001',
  tailscaleAddress: '100.64.0.1',
  operatingSystem: 'Windows 11 Pro',
  agentVersion: '3.2.1',
  status: 'Online',
  captureState: null,
  captureDetail: null,
  cpuPercent: 12.5,
  memoryPercent: 40,
  lastSeenUtc: '2026-12-15T08:30:00Z',
  displays: [{ id: 0 }],
  enrollmentState: 'Enrolled',
  ...over,
});

describe('usage readings are current only while the machine is connected', () => {
  it.each([
    ['Online', 12.5, 40],
    ['Connecting', null, null],
    ['Reconnecting', null, null],
    ['AgentStopped', null, null],
    ['UpdateRequired', null, null],
    ['Error', null, null],
    ['Offline', null, null],
  ])('a %s record', (status, cpu, ram) => {
    const w = mapWorkstation(record({ status }));
    expect([w.cpu, w.ram]).toEqual([cpu, ram]);
    expect(readingsCurrent(w.status)).toBe(cpu !== null);
  });

  it('a record given another status keeps its readings only when connected', () => {
    const online = mapWorkstation(record());
    expect(withStatus(online, 'connected')).toEqual(online);
    expect(withStatus(online, 'offline')).toMatchObject({
      status: 'offline',
      cpu: null,
      ram: null,
      net: null,
      vm: online.vm,
    });
  });
});

describe('console status', () => {
  it.each([
    ['Online', 'connected', 'Connected', 'green', 'healthy'],
    ['Connecting', 'connecting', 'Connecting', 'amber', 'transitional'],
    ['Reconnecting', 'reconnecting', 'Reconnecting', 'amber', 'transitional'],
    ['AgentStopped', 'agentStopped', 'Agent Stopped', 'gray3', 'attention'],
    ['UpdateRequired', 'updateRequired', 'Update Required', 'blue', 'attention'],
    ['Error', 'error', 'Error', 'red', 'attention'],
    ['Maintenance', 'offline', 'Offline', 'red', 'silent'],
    ['Offline', 'offline', 'Offline', 'red', 'silent'],
    ['online', 'offline', 'Offline', 'red', 'silent'],
    ['toString', 'offline', 'Offline', 'red', 'silent'],
    ['', 'offline', 'Offline', 'red', 'silent'],
  ])('service state "%s" is %s, "%s", %s', (state, status, label, colour, group) => {
    const mapped = consoleStatus(state);
    expect(mapped).toBe(status);
    expect(statusLabel(mapped)).toBe(label);
    expect(statusColour(mapped)).toBe(colour);
    expect(statusGroup(mapped)).toBe(group);
  });

  it('a missing state is offline', () => {
    expect(consoleStatus(null)).toBe('offline');
    expect(consoleStatus(undefined)).toBe('offline');
  });
});

describe('capture labels', () => {
  it.each([
    ['PausedLocked', 'Paused — screen locked'],
    ['CaptureFailed', 'Capture failed'],
    ['Starting', 'Starting…'],
    ['Capturing', null],
    ['constructor', null],
    [null, null],
    [undefined, null],
  ])('%s gives %s', (state, label) => {
    expect(captureLabel(state)).toBe(label);
  });
});

describe('initials', () => {
  it.each([
    ['two words with one space', 'Ada Lovelace', 'AL'],
    ['two spaces leave the second piece empty', 'Ada  Lovelace', 'A'],
    ['an empty name', '', '?'],
    ['only spaces', '   ', '?'],
    ['surrounding spaces are trimmed', '  grace hopper ', 'GH'],
    ['one word', 'Cher', 'C'],
    ['three words take the first two', 'Mary Ann Evans', 'MA'],
    ['lower case is upper-cased', 'émile zola', 'ÉZ'],
    ['a character outside the basic plane stays whole', '𝒜da Bee', '𝒜B'],
    ['a tab is not a separator', 'Ada\tLovelace', 'A'],
  ])('%s: "%s" gives %s', (_name, name, expected) => {
    expect(workstationInitials(name)).toBe(expected);
  });

  it('a missing name gives "?"', () => {
    expect(workstationInitials(null)).toBe('?');
  });
});

describe('mapping a service record', () => {
  it('fills every field of the workstation record', () => {
    const w = mapWorkstation(record({ captureState: 'PausedLocked', captureDetail: 'Locked by user' }));
    expect(w).toEqual<Workstation>({
      id: 'vm-1',
      employee: 'Ada Lovelace',
      initials: 'AL',
      dept: 'Engineering',
      email: '—',
      vm: 'ADA-PC',
      machineCode: 'VM-0001',
      ip: '100.64.0.1',
      os: 'Windows 11 Pro',
      agent: '3.2.1',
      status: 'connected',
      captureState: 'PausedLocked',
      captureDetail: 'Locked by user',
      cpu: 12.5,
      ram: 40,
      net: null,
      netLabel: '—',
      lastSeen: formatLastSeen('2026-12-15T08:30:00Z'),
      hb: '—',
      displays: [{ id: 0 }],
      enrollmentState: 'Enrolled',
    });
  });

  it.each([
    ['absent', {}],
    [
      'null',
      {
        captureState: null,
        captureDetail: null,
        cpuPercent: null,
        memoryPercent: null,
        lastSeenUtc: null,
        displays: null,
      },
    ],
  ])('optional members that are %s become none, "Never" and an empty display list', (_name, over) => {
    const base = record();
    delete base.captureState;
    delete base.captureDetail;
    delete base.cpuPercent;
    delete base.memoryPercent;
    delete base.lastSeenUtc;
    delete base.displays;
    const w = mapWorkstation({ ...base, ...over });
    expect([w.captureState, w.captureDetail, w.cpu, w.ram, w.lastSeen, w.displays]).toEqual([
      null,
      null,
      null,
      null,
      'Never',
      [],
    ]);
  });

  it('shows last seen in local time', () => {
    const utc = '2026-01-02T03:04:05Z';
    const text = formatLastSeen(utc);
    const local = new Date(utc);
    expect(text).toContain(String(local.getMinutes()).padStart(2, '0'));
    expect(text).toContain(String(local.getFullYear() % 100).padStart(2, '0'));
  });

  it('an unreadable last-seen text is shown as received', () => {
    expect(formatLastSeen('yesterday')).toBe('yesterday');
  });

  it('a percentage that is not a finite number is not reported', () => {
    const w = mapWorkstation(record({ cpuPercent: Number.NaN, memoryPercent: '50' as unknown as number }));
    expect([w.cpu, w.ram]).toEqual([null, null]);
  });
});

describe('status events', () => {
  const list = [mapWorkstation(record()), mapWorkstation(record({ id: 'vm-2', status: 'Error' }))];

  it('replace the status and the last-seen text', () => {
    const next = applyStatusEvent(list, {
      machineId: 'vm-2',
      status: 'Reconnecting',
      lastSeenUtc: '2026-12-15T09:00:00Z',
    });
    expect(next[1]?.status).toBe('reconnecting');
    expect(next[1]?.lastSeen).toBe(formatLastSeen('2026-12-15T09:00:00Z'));
    expect(next[0]).toBe(list[0]);
    expect(list[1]?.status).toBe('error');
  });

  it.each([
    ['without lastSeenUtc', undefined],
    ['with a null lastSeenUtc', null],
  ])('%s keep the previous last-seen text', (_name, lastSeenUtc) => {
    const next = applyStatusEvent(list, { machineId: 'vm-1', status: 'AgentStopped', lastSeenUtc });
    expect(next[0]?.status).toBe('agentStopped');
    expect(next[0]?.lastSeen).toBe(list[0]?.lastSeen);
  });

  it('that leave a machine not connected drop its readings; reconnecting brings none back', () => {
    const offline = applyStatusEvent(list, { machineId: 'vm-1', status: 'Offline' });
    expect([offline[0]?.cpu, offline[0]?.ram, offline[0]?.net]).toEqual([null, null, null]);
    const back = applyStatusEvent(offline, { machineId: 'vm-1', status: 'Online' });
    expect([back[0]?.cpu, back[0]?.ram]).toEqual([null, null]);
  });

  it('for an unknown id change nothing', () => {
    expect(applyStatusEvent(list, { machineId: 'vm-9', status: 'Online' })).toBe(list);
  });
});
