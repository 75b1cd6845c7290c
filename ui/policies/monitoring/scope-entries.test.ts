import { describe, expect, it } from 'vitest';
import {
  GLOBAL_ENTRY_LABEL,
  SEPARATOR_LINE,
  indexScopes,
  machineEntryLabel,
  nextChoosable,
  scopeEntries,
  type ScopeMachine,
} from './scope-entries';

const machine = (id: string, employee: string, vm: string, machineCode: string): ScopeMachine => ({
  id,
  employee,
  vm,
  machineCode,
});

const FLEET = [
  machine('a', '  Ada Lovelace ', 'ENG-LAPTOP-1', 'ENG-001'),
  machine('b', '', 'SALES-DESK-7', 'SAL-007'),
  machine('c', 'Grace Hopper', 'ENG-LAPTOP-2', 'ENG-002'),
];

describe('entry labels', () => {
  it.each([
    ['the trimmed employee name', FLEET[0], 'Ada Lovelace — ENG-001'],
    ['the machine name without an employee', FLEET[1], 'SALES-DESK-7 — SAL-007'],
    ['the machine name for a blank employee', machine('d', '   ', 'HR-1', 'HR-001'), 'HR-1 — HR-001'],
  ])('%s', (_name, m, label) => {
    expect(machineEntryLabel(m as ScopeMachine)).toBe(label);
  });
});

describe('the entries for what is typed', () => {
  const index = indexScopes(FLEET);
  const labels = (typed: string) => scopeEntries(index, typed).map((entry) => entry.label);
  it.each([
    [
      'nothing',
      '',
      [
        GLOBAL_ENTRY_LABEL,
        SEPARATOR_LINE,
        'Ada Lovelace — ENG-001',
        'SALES-DESK-7 — SAL-007',
        'Grace Hopper — ENG-002',
      ],
    ],
    [
      'blanks',
      '   ',
      [
        GLOBAL_ENTRY_LABEL,
        SEPARATOR_LINE,
        'Ada Lovelace — ENG-001',
        'SALES-DESK-7 — SAL-007',
        'Grace Hopper — ENG-002',
      ],
    ],
    ['a code, in another case', 'eng-00', ['Ada Lovelace — ENG-001', 'Grace Hopper — ENG-002']],
    ['an employee', 'HOPPER', ['Grace Hopper — ENG-002']],
    ['a machine name not in the label', 'laptop-1', ['Ada Lovelace — ENG-001']],
    ['the global entry', 'global', [GLOBAL_ENTRY_LABEL]],
    ['what nothing holds', 'zzz', []],
  ])('%s', (_name, typed, expected) => {
    expect(labels(typed)).toEqual(expected);
  });

  it('has no separator without machines', () => {
    expect(scopeEntries(indexScopes([]), '').map((entry) => entry.kind)).toEqual(['global']);
  });
});

describe('moving through the entries skips the separator and stops at the ends', () => {
  const entries = scopeEntries(indexScopes(FLEET), '');
  it.each([
    [0, 1, 2],
    [2, -1, 0],
    [0, -1, 0],
    [4, 1, 4],
    [2, 1, 3],
  ])('from %i by %i → %i', (from, step, to) => {
    expect(nextChoosable(entries, from, step)).toBe(to);
  });
});
