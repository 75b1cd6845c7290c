import { describe, expect, it } from 'vitest';
import { CAPABILITY_GROUPS, CAPABILITY_KEYS, POLICY_KEYS, type PolicyKey } from './capabilities';
import { policyRecord, togglesWith } from './policy-fixtures';
import {
  counterPercent,
  counterText,
  enabledCount,
  hasChanges,
  isOwnPolicy,
  maintenanceChanged,
  maintenanceUnsafe,
  pageNotice,
  pageSaveLabel,
  pageSubtitle,
  tabNotice,
  tabSaveLabel,
} from './policy-rules';

describe('the catalogue', () => {
  it('holds seventeen distinct switches in five groups, sixteen of them capabilities', () => {
    expect(CAPABILITY_GROUPS.map((group) => [group.title, group.capabilities.length])).toEqual([
      ['Screen monitoring', 5],
      ['Access & device control', 4],
      ['Two-way interaction', 4],
      ['Protection', 3],
      ['Intelligence', 1],
    ]);
    expect(new Set(POLICY_KEYS).size).toBe(17);
    expect(CAPABILITY_KEYS).not.toContain('maintenanceMode');
    const sensitive = CAPABILITY_GROUPS.flatMap((g) => g.capabilities.filter((c) => c.sensitive).map((c) => c.key));
    expect(sensitive).toEqual(['deviceLockdown', 'audio', 'remoteControl', 'microphone', 'maintenanceMode']);
  });
});

describe('the counter', () => {
  it.each<[string, PolicyKey[], string, number]>([
    ['nothing on', [], '0 of 16 capabilities enabled', 0],
    ['maintenance mode alone does not count', ['maintenanceMode'], '0 of 16 capabilities enabled', 0],
    ['one capability', ['audio'], '1 of 16 capabilities enabled', 6],
    ['one capability with maintenance mode', ['audio', 'maintenanceMode'], '1 of 16 capabilities enabled', 6],
    ['three capabilities', ['audio', 'antiTamper', 'aiDailyReport'], '3 of 16 capabilities enabled', 19],
    ['every capability', [...CAPABILITY_KEYS], '16 of 16 capabilities enabled', 100],
    ['every switch', [...POLICY_KEYS], '16 of 16 capabilities enabled', 100],
  ])('%s', (_name, on, text, percent) => {
    const toggles = togglesWith(...on);
    expect(counterText(toggles)).toBe(text);
    expect(enabledCount(toggles)).toBe(on.filter((key) => key !== 'maintenanceMode').length);
    expect(counterPercent(toggles)).toBe(percent);
  });
});

describe('maintenance-unsafe toggles ask before saving', () => {
  it.each<[PolicyKey[], boolean]>([
    [['maintenanceMode', 'antiTamper'], true],
    [['maintenanceMode', 'violationLockout'], true],
    [['maintenanceMode', 'antiTamper', 'violationLockout'], true],
    [['maintenanceMode'], false],
    [['maintenanceMode', 'audio', 'remoteControl'], false],
    [['antiTamper', 'violationLockout'], false],
    [[], false],
  ])('%j → %s', (on, unsafe) => {
    expect(maintenanceUnsafe(togglesWith(...on))).toBe(unsafe);
  });
});

describe('a save that changes maintenance mode asks for the watch lists again', () => {
  it.each<[PolicyKey[], PolicyKey[], boolean]>([
    [[], ['maintenanceMode'], true],
    [['maintenanceMode', 'audio'], ['audio'], true],
    [['maintenanceMode'], ['maintenanceMode', 'audio'], false],
    [['audio'], [], false],
  ])('%j → %j: %s', (before, after, changed) => {
    expect(
      maintenanceChanged(
        policyRecord({ toggles: togglesWith(...before) }),
        policyRecord({ toggles: togglesWith(...after) }),
      ),
    ).toBe(changed);
  });
});

describe('change tracking', () => {
  it.each<[string, PolicyKey[], PolicyKey[], boolean]>([
    ['the same switches', ['audio'], ['audio'], false],
    ['one switch on', [], ['audio'], true],
    ['one switch off', ['aiDailyReport'], [], true],
    ['only maintenance mode differs', [], ['maintenanceMode'], true],
  ])('%s', (_name, loaded, edited, changed) => {
    expect(hasChanges(togglesWith(...loaded), togglesWith(...edited))).toBe(changed);
  });
});

describe('notices and buttons by whose policy it is', () => {
  it.each([
    [
      'a machine with its own policy',
      'vm-1',
      true,
      'This employee has their own policy.',
      'These switches apply to this machine only and override the global default.',
      'This VM has its own policy.',
      'These switches apply to this machine only and override the global default on the Policies page.',
      'Save changes',
      'Save changes',
    ],
    [
      'a machine following the global policy',
      null,
      false,
      'This employee is following the global default.',
      'Changing anything here and saving creates an override just for this machine.',
      'This VM is following the global default.',
      'Changing anything here and saving creates an override just for this machine.',
      'Create override',
      'Create VM override',
    ],
  ])('%s', (_name, recordMachine, own, pageTitle, pageText, tabTitle, tabText, pageButton, tabButton) => {
    const record = policyRecord({ virtualMachineId: recordMachine });
    expect(isOwnPolicy(record, 'vm-1')).toBe(own);
    expect(isOwnPolicy(record, 'vm-2')).toBe(false);
    expect(pageNotice(own)).toEqual({ title: pageTitle, text: pageText });
    expect(tabNotice(own)).toEqual({ title: tabTitle, text: tabText });
    expect(pageSaveLabel(false, true, own)).toBe(pageButton);
    expect(tabSaveLabel(false, own)).toBe(tabButton);
    expect(pageSaveLabel(true, true, own)).toBe('Saving…');
    expect(tabSaveLabel(true, own)).toBe('Saving…');
  });

  it('the global scope always saves changes', () => {
    expect(pageSaveLabel(false, false, false)).toBe('Save changes');
  });
});

describe('the subtitle', () => {
  const at = (utc: string) => `local(${utc})`;
  it.each([
    [
      'global, never saved',
      null,
      policyRecord({ version: 0 }),
      'Global defaults applied to every VM without its own policy. Not yet customised — showing built-in defaults.',
    ],
    [
      'global, never saved, with a time the service sent anyway',
      null,
      policyRecord({ version: 0, updatedUtc: '2026-12-01T10:00:00Z' }),
      'Global defaults applied to every VM without its own policy. Not yet customised — showing built-in defaults.',
    ],
    [
      'global, saved with a time',
      null,
      policyRecord({ version: 4, updatedUtc: '2026-12-01T10:00:00Z' }),
      'Global defaults applied to every VM without its own policy. Version 4 · updated local(2026-12-01T10:00:00Z).',
    ],
    [
      'global, saved without a time',
      null,
      policyRecord({ version: 2 }),
      'Global defaults applied to every VM without its own policy. Version 2.',
    ],
    [
      'a machine in the list',
      'Ada Lovelace — ENG-001',
      policyRecord({ version: 7, updatedUtc: '2026-11-30T08:00:00Z' }),
      'Editing Ada Lovelace — ENG-001 only. Version 7 · updated local(2026-11-30T08:00:00Z).',
    ],
    ['a machine not in the list', '', policyRecord({ version: 1 }), 'Editing this machine only. Version 1.'],
    ['a machine while its policy loads', 'Ada — E-1', null, 'Editing Ada — E-1 only.'],
  ])('%s', (_name, label, record, text) => {
    expect(pageSubtitle(label, record, at)).toBe(text);
  });
});
