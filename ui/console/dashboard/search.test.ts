import { describe, expect, it } from 'vitest';
import { mapWorkstation } from '../workstations/workstation';
import { filterMachines, searchIndex } from './search';

const fleet = [
  ['Ada Lovelace', 'Engineering', 'ADA-LAPTOP', 'VM-0042', '100.64.0.10'],
  ['Grace Hopper', 'Finance', 'gh-desk', 'VM-0107', '100.64.1.7'],
  ['Linus Ek', 'Ops', 'BUILD-01', 'Z-9', 'fd7a::AB'],
].map(([employeeName, department, name, vmCode, tailscaleAddress], i) =>
  mapWorkstation({
    id: `vm-${i}`,
    employeeName: employeeName as string,
    department: department as string,
    name: name as string,
    vmCode: vmCode as string,
    tailscaleAddress: tailscaleAddress as string,
    operatingSystem: '',
    agentVersion: '',
    status: 'Online',
    enrollmentState: 'Enrolled',
  }),
);

const index = searchIndex(fleet);
const found = (text: string) => filterMachines(index, text).map((m) => m.employee);

describe('dashboard search', () => {
  it.each([
    ['', ['Ada Lovelace', 'Grace Hopper', 'Linus Ek']],
    ['   ', ['Ada Lovelace', 'Grace Hopper', 'Linus Ek']],
    ['ada', ['Ada Lovelace']],
    ['  HOPPER ', ['Grace Hopper']],
    ['finance', ['Grace Hopper']],
    ['gh-DESK', ['Grace Hopper']],
    ['vm-0', ['Ada Lovelace', 'Grace Hopper']],
    ['100.64.1', ['Grace Hopper']],
    ['100.64', ['Ada Lovelace', 'Grace Hopper']],
    ['nobody', []],
  ])('"%s" shows %o', (text, employees) => {
    expect(found(text)).toEqual(employees);
  });

  it('matches the address as typed: case and surrounding spaces count there', () => {
    expect(found('fd7a::AB')).toEqual(['Linus Ek']);
    expect(found('fd7a::ab')).toEqual([]);
    expect(found(' 100.64.1.7')).toEqual([]);
  });

  it('does not match across the end of one field and the start of the next', () => {
    expect(found('lovelaceengineering')).toEqual([]);
  });

  it('an empty search returns the fleet list itself', () => {
    expect(filterMachines(index, '')).toBe(fleet);
  });
});
