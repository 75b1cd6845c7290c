import { describe, expect, it } from 'vitest';
import { readStatusEvent } from './status-event';

describe('reading a status change message', () => {
  it.each([
    [
      'a full message',
      { id: 'vm-1', status: 'Online', lastSeenUtc: '2026-01-02T03:04:05Z' },
      { machineId: 'vm-1', status: 'Online', lastSeenUtc: '2026-01-02T03:04:05Z' },
    ],
    [
      'no last-seen instant',
      { id: 'vm-1', status: 'Error' },
      { machineId: 'vm-1', status: 'Error', lastSeenUtc: null },
    ],
    [
      'a null last-seen instant',
      { id: 'vm-1', status: 'Error', lastSeenUtc: null },
      { machineId: 'vm-1', status: 'Error', lastSeenUtc: null },
    ],
    ['a status that is not text', { id: 'vm-1', status: 7 }, { machineId: 'vm-1', status: '', lastSeenUtc: null }],
    ['no id', { status: 'Online' }, null],
    ['an empty id', { id: '', status: 'Online' }, null],
    ['a numeric id', { id: 4, status: 'Online' }, null],
    ['not an object', 'Online', null],
    ['null', null, null],
    ['a list', [{ id: 'vm-1' }], null],
  ])('%s', (_name, message, expected) => {
    expect(readStatusEvent(message)).toEqual(expected);
  });
});
