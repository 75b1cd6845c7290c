import { describe, expect, it } from 'vitest';
import { faceForAddress, type Face } from './face';

describe('the face is chosen once from the window address', () => {
  const cases: Array<[string, Face]> = [
    ['http://127.0.0.1:5080/', 'console'],
    ['http://127.0.0.1:5080/recordings', 'console'],
    ['varnelteam://localhost/', 'console'],
    ['http://127.0.0.1:5080/employee', 'employee'],
    ['http://127.0.0.1:5080/employee/', 'employee'],
    ['http://127.0.0.1:5080/employee///', 'employee'],
    ['http://127.0.0.1:5080/app/employee', 'employee'],
    ['varnelteam://localhost/employee', 'employee'],
    ['http://127.0.0.1:5080/?view=employee', 'employee'],
    ['http://127.0.0.1:5080/employee?reset=abc', 'employee'],
    ['http://127.0.0.1:5080/employees', 'console'],
    ['http://127.0.0.1:5080/employee/profile', 'console'],
    ['http://127.0.0.1:5080/?view=stream&vmId=7', 'stream'],
    // A stream window wins over the employee path.
    ['http://127.0.0.1:5080/employee?view=stream', 'stream'],
    ['http://127.0.0.1:5080/?view=Stream', 'console'],
    ['http://127.0.0.1:5080/?view=', 'console'],
  ];
  it.each(cases)('%s shows the %s face', (address, face) => {
    expect(faceForAddress(address)).toBe(face);
  });
});
