// Runs a test file's cases in a named time zone: Node reads TZ again on every
// change, so dates made after this see the zone. The zone in force before is
// put back when the file's cases are done.
import { afterAll, beforeAll } from 'vitest';

export function inTimeZone(zone: string): void {
  const before = process.env['TZ'];
  beforeAll(() => {
    process.env['TZ'] = zone;
  });
  afterAll(() => {
    if (before === undefined) delete process.env['TZ'];
    else process.env['TZ'] = before;
  });
}
