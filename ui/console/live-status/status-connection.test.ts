import { describe, expect, it, vi } from 'vitest';
import { settle } from '../../core/testing/settle';
import { FakeHubConnection } from '../../core/hub/fake-hub-connection';
import { createHubTransport } from '../../core/hub/hub-transport';
import { openStatusConnection, readBreakChange } from './status-connection';

describe('reading a break change message', () => {
  it.each([
    [
      'a started break',
      {
        kind: 'Started',
        virtualMachineId: 'vm-2',
        who: 'Ana',
        startedUtc: '2026-01-02T10:00:00Z',
        plannedDurationSeconds: 900,
        elapsedSeconds: 0,
      },
      {
        kind: 'Started',
        machineId: 'vm-2',
        who: 'Ana',
        startedUtc: '2026-01-02T10:00:00Z',
        plannedDurationSeconds: 900,
        elapsedSeconds: 0,
      },
    ],
    [
      'missing members read as empty',
      { kind: 'Ended' },
      { kind: 'Ended', machineId: '', who: '', startedUtc: null, plannedDurationSeconds: 0, elapsedSeconds: 0 },
    ],
    [
      'numbers that are not numbers read as zero',
      { kind: 'Overstay', virtualMachineId: 'vm-2', who: 'Ana', plannedDurationSeconds: '900', elapsedSeconds: null },
      {
        kind: 'Overstay',
        machineId: 'vm-2',
        who: 'Ana',
        startedUtc: null,
        plannedDurationSeconds: 0,
        elapsedSeconds: 0,
      },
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
    const opening = openStatusConnection(
      createHubTransport(async () => connection),
      { onVmStatusChanged, onBreakChanged },
    );
    await settle();
    expect([...connection.handlers.keys()]).toEqual(['VmStatusChanged', 'BreakChanged']);
    expect(connection.started).toBe(1);
    let resolved = false;
    void opening.then(() => (resolved = true));
    await settle();
    expect(resolved).toBe(false);
    connection.finishStart();
    const channel = await opening;

    connection.emit('VmStatusChanged', { id: 'vm-1', status: 'Online' });
    connection.emit('VmStatusChanged', { status: 'Online' });
    connection.emit('BreakChanged', { kind: 'Ended', virtualMachineId: 'vm-1' });
    expect(onVmStatusChanged).toHaveBeenCalledTimes(1);
    expect(onVmStatusChanged).toHaveBeenCalledWith({ machineId: 'vm-1', status: 'Online', lastSeenUtc: null });
    expect(onBreakChanged).toHaveBeenCalledTimes(1);
    await channel.stop();
    expect(connection.stopped).toBe(1);
  });

  it('leaves "BreakChanged" unsubscribed without a break handler', async () => {
    const connection = new FakeHubConnection();
    const opening = openStatusConnection(
      createHubTransport(async () => connection),
      { onVmStatusChanged: vi.fn() },
    );
    await settle();
    connection.finishStart();
    await opening;
    expect([...connection.handlers.keys()]).toEqual(['VmStatusChanged']);
  });

  it('reports a failed start as a failure', async () => {
    const connection = new FakeHubConnection();
    const opening = openStatusConnection(
      createHubTransport(async () => connection),
      { onVmStatusChanged: vi.fn() },
    );
    await settle();
    connection.failStart('refused');
    await expect(opening).rejects.toThrow('refused');
    expect(connection.started).toBe(1);
  });

  it('reports a client that cannot be loaded as a failure', async () => {
    await expect(
      openStatusConnection(
        createHubTransport(() => Promise.reject(new Error('chunk failed'))),
        { onVmStatusChanged: vi.fn() },
      ),
    ).rejects.toThrow('chunk failed');
  });
});
