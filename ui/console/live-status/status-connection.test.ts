import { describe, expect, it, vi } from 'vitest';
import { settle } from '../../core/testing/settle';
import { FakeHubConnection } from '../../core/hub/fake-hub-connection';
import { openStatusConnection, readBreakChange, readVmStatusChange } from './status-connection';

describe('reading a status change message', () => {
  it.each([
    ['a full message', { id: 'vm-1', status: 'Online', lastSeenUtc: '2026-01-02T03:04:05Z' }, { id: 'vm-1', status: 'Online', lastSeenUtc: '2026-01-02T03:04:05Z' }],
    ['no last-seen instant', { id: 'vm-1', status: 'Error' }, { id: 'vm-1', status: 'Error', lastSeenUtc: null }],
    ['a null last-seen instant', { id: 'vm-1', status: 'Error', lastSeenUtc: null }, { id: 'vm-1', status: 'Error', lastSeenUtc: null }],
    ['a status that is not text', { id: 'vm-1', status: 7 }, { id: 'vm-1', status: '', lastSeenUtc: null }],
    ['no id', { status: 'Online' }, null],
    ['an empty id', { id: '', status: 'Online' }, null],
    ['a numeric id', { id: 4, status: 'Online' }, null],
    ['not an object', 'Online', null],
    ['null', null, null],
    ['a list', [{ id: 'vm-1' }], null],
  ])('%s', (_name, message, expected) => {
    expect(readVmStatusChange(message)).toEqual(expected);
  });
});

describe('reading a break change message', () => {
  it.each([
    [
      'a started break',
      { kind: 'Started', virtualMachineId: 'vm-2', who: 'Ana', startedUtc: '2026-01-02T10:00:00Z', plannedDurationSeconds: 900, elapsedSeconds: 0 },
      { kind: 'Started', virtualMachineId: 'vm-2', who: 'Ana', startedUtc: '2026-01-02T10:00:00Z', plannedDurationSeconds: 900, elapsedSeconds: 0 },
    ],
    [
      'missing members read as empty',
      { kind: 'Ended' },
      { kind: 'Ended', virtualMachineId: '', who: '', startedUtc: null, plannedDurationSeconds: 0, elapsedSeconds: 0 },
    ],
    [
      'numbers that are not numbers read as zero',
      { kind: 'Overstay', virtualMachineId: 'vm-2', who: 'Ana', plannedDurationSeconds: '900', elapsedSeconds: null },
      { kind: 'Overstay', virtualMachineId: 'vm-2', who: 'Ana', startedUtc: null, plannedDurationSeconds: 0, elapsedSeconds: 0 },
    ],
    ['not an object', 42, null],
  ])('%s', (_name, message, expected) => {
    expect(readBreakChange(message)).toEqual(expected);
  });
});

describe('opening the status connection', () => {
  it('subscribes both events, starts, and resolves with the started connection', async () => {
    const connection = new FakeHubConnection();
    const onVmStatusChanged = vi.fn();
    const onBreakChanged = vi.fn();
    const opening = openStatusConnection(async () => connection, { onVmStatusChanged, onBreakChanged });
    await settle();
    expect([...connection.handlers.keys()]).toEqual(['VmStatusChanged', 'BreakChanged']);
    expect(connection.started).toBe(1);
    let resolved = false;
    void opening.then(() => (resolved = true));
    await settle();
    expect(resolved).toBe(false);
    connection.finishStart();
    await expect(opening).resolves.toBe(connection);

    connection.emit('VmStatusChanged', { id: 'vm-1', status: 'Online' });
    connection.emit('VmStatusChanged', { status: 'Online' });
    connection.emit('BreakChanged', { kind: 'Ended', virtualMachineId: 'vm-1' });
    expect(onVmStatusChanged).toHaveBeenCalledTimes(1);
    expect(onVmStatusChanged).toHaveBeenCalledWith({ id: 'vm-1', status: 'Online', lastSeenUtc: null });
    expect(onBreakChanged).toHaveBeenCalledTimes(1);
  });

  it('leaves "BreakChanged" unsubscribed without a break handler', async () => {
    const connection = new FakeHubConnection();
    const opening = openStatusConnection(async () => connection, { onVmStatusChanged: vi.fn() });
    await settle();
    connection.finishStart();
    await opening;
    expect([...connection.handlers.keys()]).toEqual(['VmStatusChanged']);
  });

  it('reports a failed start as a failure', async () => {
    const connection = new FakeHubConnection();
    const opening = openStatusConnection(async () => connection, { onVmStatusChanged: vi.fn() });
    await settle();
    connection.failStart('refused');
    await expect(opening).rejects.toThrow('refused');
    expect(connection.started).toBe(1);
  });

  it('reports a client that cannot be loaded as a failure', async () => {
    await expect(
      openStatusConnection(() => Promise.reject(new Error('chunk failed')), { onVmStatusChanged: vi.fn() }),
    ).rejects.toThrow('chunk failed');
  });
});
