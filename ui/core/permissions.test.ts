import { describe, expect, it } from 'vitest';
import {
  ACCESS_LEVELS,
  allowedPages,
  CAPABILITY_GROUPS,
  CAPABILITY_PRESETS,
  canManage,
  CONSOLE_PAGES,
  currentPreset,
  isSuperAdministrator,
  presetMatches,
  roleColour,
  roleLabel,
  TAB_KEYS,
  type CapabilityPreset,
  type TabPermission,
} from './permissions';

const none = (tab: string): TabPermission => ({ tab, level: 'None' });
const ALL_TABS_NONE = TAB_KEYS.map((t) => none(t.key));

describe('allowed pages', () => {
  it.each([
    ['no role: no pages', null, null, []],
    ['an unknown role: no pages', 'Auditor', null, []],
    [
      'Super Administrator without tab permissions: all fourteen',
      'SuperAdministrator',
      null,
      ['dashboard', 'live', 'vms', 'employees', 'messages', 'recordings', 'screenshots', 'security', 'logs', 'analytics', 'admins', 'policies', 'varneldns', 'settings'],
    ],
    [
      'Administrator without tab permissions',
      'Administrator',
      null,
      ['dashboard', 'live', 'employees', 'recordings', 'screenshots', 'logs', 'analytics', 'policies', 'varneldns'],
    ],
    [
      'Read-Only Monitor without tab permissions',
      'ReadOnlyMonitor',
      null,
      ['employees', 'recordings', 'screenshots', 'logs', 'analytics'],
    ],
    [
      'an empty permission list means the role alone',
      'ReadOnlyMonitor',
      [],
      ['employees', 'recordings', 'screenshots', 'logs', 'analytics'],
    ],
    [
      'a Read-Only Monitor with Logs at None sees Employees, Recordings, Screenshots and Analytics only',
      'ReadOnlyMonitor',
      [none('Logs')],
      ['employees', 'recordings', 'screenshots', 'analytics'],
    ],
    [
      'an Administrator with every tab at None still sees Dashboard, Screenshots and VarnelDNS',
      'Administrator',
      ALL_TABS_NONE,
      ['dashboard', 'screenshots', 'varneldns'],
    ],
    [
      'a Super Administrator with every tab at None keeps the pages without a tab key',
      'SuperAdministrator',
      ALL_TABS_NONE,
      ['dashboard', 'messages', 'screenshots', 'varneldns'],
    ],
    [
      'VirtualMachines at ReadWrite does not widen an Administrator',
      'Administrator',
      [{ tab: 'VirtualMachines', level: 'ReadWrite' }],
      ['dashboard', 'live', 'employees', 'recordings', 'screenshots', 'logs', 'analytics', 'policies', 'varneldns'],
    ],
    [
      'a tab key missing from a non-empty list leaves its page visible',
      'Administrator',
      [{ tab: 'Employees', level: 'ReadOnly' }, none('Policies')],
      ['dashboard', 'live', 'employees', 'recordings', 'screenshots', 'logs', 'analytics', 'varneldns'],
    ],
    [
      'ReadOnly and ReadWrite do not remove pages',
      'ReadOnlyMonitor',
      [{ tab: 'Logs', level: 'ReadOnly' }, { tab: 'Recordings', level: 'ReadWrite' }],
      ['employees', 'recordings', 'screenshots', 'logs', 'analytics'],
    ],
    [
      'an unknown tab key at None changes nothing',
      'ReadOnlyMonitor',
      [none('Printers')],
      ['employees', 'recordings', 'screenshots', 'logs', 'analytics'],
    ],
  ] as [string, string | null, TabPermission[] | null, string[]][])('%s', (_name, role, permissions, expected) => {
    expect(allowedPages(role, permissions)).toEqual(expected);
  });
});

describe('roles', () => {
  it.each([
    ['SuperAdministrator', 'Super Administrator', 'purple', true, true],
    ['Administrator', 'Administrator', 'blue', false, true],
    ['ReadOnlyMonitor', 'Read-Only Monitor', 'gray3', false, false],
    ['Auditor', 'Auditor', 'gray3', false, false],
  ])('%s reads "%s"', (role, label, colour, isSuper, manages) => {
    expect(roleLabel(role)).toBe(label);
    expect(roleColour(role)).toBe(colour);
    expect(isSuperAdministrator(role)).toBe(isSuper);
    expect(canManage(role)).toBe(manages);
  });

  it('no role can manage nothing', () => {
    expect(canManage(null)).toBe(false);
    expect(isSuperAdministrator(undefined)).toBe(false);
  });
});

describe('catalogues', () => {
  it('has fourteen pages with unique ids and ten tab keys, each used by exactly one page', () => {
    expect(CONSOLE_PAGES).toHaveLength(14);
    expect(new Set(CONSOLE_PAGES.map((p) => p.id)).size).toBe(14);
    expect(TAB_KEYS).toHaveLength(10);
    for (const { key } of TAB_KEYS) expect(CONSOLE_PAGES.filter((p) => p.tab === key)).toHaveLength(1);
  });

  it('lists the access levels in editor order with their labels', () => {
    expect(ACCESS_LEVELS.map((l) => [l.level, l.label, l.colour])).toEqual([
      ['None', 'None', 'gray3'],
      ['ReadOnly', 'Read', 'blue'],
      ['ReadWrite', 'Read/Write', 'purple'],
    ]);
  });

  it('the editor shows fourteen switches; the Security preset grants sixteen capabilities', () => {
    const switches = CAPABILITY_GROUPS.flatMap((g) => g.entries.map((e) => e.id));
    expect(switches).toHaveLength(14);
    const security = CAPABILITY_PRESETS.find((p) => p.name === 'Security');
    expect(new Set(security?.capabilities).size).toBe(16);
    expect(security?.capabilities).toEqual(expect.arrayContaining([...switches, 'VarnelDnsOverride', 'VarnelDnsViewAnalytics']));
  });

  it('each preset contains the one before it', () => {
    const [viewer, operator, security] = CAPABILITY_PRESETS as [CapabilityPreset, CapabilityPreset, CapabilityPreset];
    expect(operator.capabilities).toEqual(expect.arrayContaining([...viewer.capabilities]));
    expect(security.capabilities).toEqual(expect.arrayContaining([...operator.capabilities]));
    expect([viewer.capabilities.length, operator.capabilities.length]).toEqual([2, 7]);
  });
});

describe('matching a preset', () => {
  const security = CAPABILITY_PRESETS.find((p) => p.name === 'Security') as CapabilityPreset;
  const viewer = CAPABILITY_PRESETS.find((p) => p.name === 'Viewer') as CapabilityPreset;

  it.each([
    ['the Security preset once applied is current', [...security.capabilities], 'Security'],
    ['the same set in another order is current', [...security.capabilities].reverse(), 'Security'],
    ['switching one capability off makes no preset current', security.capabilities.slice(1), null],
    ['one capability too many makes no preset current', [...viewer.capabilities, 'DeleteRecordings'], null],
    ['the Viewer pair is Viewer', ['VarnelDnsViewLogs', 'VarnelDnsView'], 'Viewer'],
    ['an empty set matches none', [], null],
    ['the right size with a stranger matches none', ['VarnelDnsView', 'DeleteRecordings'], null],
  ])('%s', (_name, granted, expected) => {
    expect(currentPreset(granted)?.name ?? null).toBe(expected);
  });

  it('duplicates in the granted list count once', () => {
    expect(presetMatches(viewer, ['VarnelDnsView', 'VarnelDnsView', 'VarnelDnsViewLogs'])).toBe(true);
  });
});
