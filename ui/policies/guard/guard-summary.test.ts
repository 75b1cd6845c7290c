import { describe, expect, it } from 'vitest';
import { guardSummary, NO_GUARDS, STATUS_UNKNOWN, type GuardStatus } from './guard-summary';

function status(id: string, over: Partial<GuardStatus> = {}): GuardStatus {
  return {
    virtualMachineId: id,
    isStale: false,
    blockingMechanism: 'HostsFile',
    blockedDomainCount: 3,
    enforcementDowngradeReason: null,
    guardLastPlatformResult: 'Ok',
    guardServiceState: 'Running',
    approvedGitHubLoginCount: 1,
    ...over,
  };
}

describe('guardSummary', () => {
  it.each([
    ['load failed', null, STATUS_UNKNOWN, true],
    ['none reported', [], NO_GUARDS, true],
    ['one blocking', [status('a')], '1 of 1 machine is blocking websites right now.', false],
    [
      'every guard stale',
      [status('a', { isStale: true }), status('b', { isStale: true }), status('c', { isStale: true })],
      '0 of 3 machines are blocking websites right now — 3 have stopped reporting, so their state is unknown.',
      true,
    ],
    [
      'one silent, one refused while stale',
      [
        status('a', { isStale: true }),
        status('b', { isStale: true, guardLastPlatformResult: 'Unauthorized' }),
        status('c'),
      ],
      '1 of 3 machines are blocking websites right now — 1 has stopped reporting, so its state is unknown.',
      true,
    ],
    [
      'fresh but not blocking',
      [status('a'), status('b', { blockingMechanism: 'None' })],
      '1 of 2 machines are blocking websites right now.',
      true,
    ],
  ])('%s', (_name, statuses, headline, attention) => {
    const summary = guardSummary(statuses);
    expect(summary.headline).toBe(headline);
    expect(summary.attention).toBe(attention);
  });

  it.each([
    [
      [status('a', { enforcementDowngradeReason: 'old guard' }), status('b', { enforcementDowngradeReason: 'other' })],
      '2 machines are not running the mode this page asks for: old guard',
    ],
    [
      [status('a', { guardLastPlatformResult: 'Unauthorized' })],
      "1 machine's guard is being refused by the platform and is enforcing nothing. This clears itself: the guard discards a credential refused three times running, and the agent re-issues one within the half hour.",
    ],
    [
      [status('a', { guardServiceState: 'NotInstalled' }), status('b', { guardServiceState: 'NotInstalled' })],
      '2 machines have an agent but no guard installed, so nothing on them is enforcing this policy. Re-run the suite installer there.',
    ],
  ])('notes %#', (statuses, note) => {
    expect(guardSummary(statuses).notes).toEqual([note]);
  });
});
