import { describe, expect, it } from 'vitest';
import { mapWorkstationsInSlices, SLICE_SIZE } from './map-in-slices';
import { mapWorkstations, type ServiceMachineRecord } from './workstation';

const records = (count: number): ServiceMachineRecord[] =>
  Array.from(
    { length: count },
    (_, i) => ({ id: `vm-${i}`, name: `VM ${i}`, status: 'Online' }) as ServiceMachineRecord,
  );

describe('mapping a fleet in slices', () => {
  it.each([
    ['an empty fleet', 0, 0],
    ['one slice', SLICE_SIZE, 0],
    ['a slice and one more record', SLICE_SIZE + 1, 1],
    ['several slices', SLICE_SIZE * 3 + 7, 3],
  ])('%s maps every record in order, yielding between slices', async (_name, count, yields) => {
    const list = records(count);
    let paused = 0;
    const machines = await mapWorkstationsInSlices(
      list,
      () => false,
      async () => void paused++,
    );
    expect(machines).toEqual(mapWorkstations(list));
    expect(paused).toBe(yields);
  });

  it('a list abandoned during a yield maps no further', async () => {
    let abandoned = false;
    const machines = await mapWorkstationsInSlices(
      records(SLICE_SIZE * 2),
      () => abandoned,
      async () => {
        abandoned = true;
      },
    );
    expect(machines).toBeNull();
  });
});
