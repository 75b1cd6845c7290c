import { describe, expect, it } from 'vitest';
import {
  ACCESS_LEVELS,
  CAPABILITY_GROUPS,
  CAPABILITY_PRESETS,
  canManage,
  currentPreset,
  isSuperAdministrator,
  presetMatches,
  roleColour,
  roleLabel,
  type CapabilityPreset,
} from './permissions';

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
    expect(security?.capabilities).toEqual(
      expect.arrayContaining([...switches, 'VarnelDnsOverride', 'VarnelDnsViewAnalytics']),
    );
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
