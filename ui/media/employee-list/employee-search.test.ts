import { describe, expect, it } from 'vitest';
import { machineFixture } from '../../console/workstations/machine-fixture';
import { listedEmployees, resultSuffix, shownEmployee } from './employee-search';

const FLEET = [
  machineFixture('a', { employeeName: 'Ada Lovelace', department: 'Research', name: 'WS-ADA' }),
  machineFixture('b', { employeeName: 'Brook Stone', department: 'Finance', name: 'WS-BRK' }),
  machineFixture('c', { employeeName: 'Cai Wen', department: 'Research & Design', name: 'LAPTOP-07' }),
];

const ids = (list: readonly { id: string }[]) => list.map((m) => m.id);

describe('listing employees for a search', () => {
  it.each([
    ['an empty search lists everyone', '', ['a', 'b', 'c']],
    ['blanks count as empty', '   ', ['a', 'b', 'c']],
    ['the employee name matches in any case', 'lOVE', ['a']],
    ['the department matches', 'research', ['a', 'c']],
    ['the machine name matches', 'laptop', ['c']],
    ['surrounding blanks are ignored', '  finance ', ['b']],
    ['nothing matching lists no one', 'zebra', []],
  ])('%s', (_name, search, expected) => {
    expect(ids(listedEmployees(FLEET, search))).toEqual(expected);
  });

  it('keeps the order of the fleet', () => {
    expect(ids(listedEmployees([...FLEET].reverse(), 'research'))).toEqual(['c', 'a']);
  });

  it('does not search other fields such as the machine code', () => {
    const coded = [machineFixture('d', { employeeName: 'Dee', vmCode: 'VM-XYZ', tailscaleAddress: '100.64.0.9' })];
    expect(listedEmployees(coded, 'xyz')).toEqual([]);
    expect(listedEmployees(coded, '100.64')).toEqual([]);
  });
});

describe('the shown employee', () => {
  it.each<[string, string[], string | null, string | null]>([
    ['the last clicked one while listed', ['a', 'b', 'c'], 'b', 'b'],
    ['the first listed when the clicked one is filtered out', ['a', 'c'], 'b', 'a'],
    ['the first listed when nothing was clicked', ['b', 'c'], null, 'b'],
    ['none when nobody is listed', [], 'a', null],
  ])('is %s', (_name, listedIds, clicked, expected) => {
    const listed = FLEET.filter((m) => listedIds.includes(m.id));
    expect(shownEmployee(listed, clicked)?.id ?? null).toBe(expected);
  });
});

describe('the title suffix', () => {
  it.each([
    ['', 3, ''],
    ['  ', 0, ''],
    ['ada', 1, '— 1 result'],
    ['ada', 0, '— 0 results'],
    ['w', 2, '— 2 results'],
    ['x', 1200, '— 1,200 results'],
  ])('search %j with %i matches reads %j', (search, matches, expected) => {
    expect(resultSuffix(search, matches)).toBe(expected);
  });
});
