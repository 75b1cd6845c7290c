import { describe, expect, it } from 'vitest';
import {
  fetchMaintenanceMachines,
  fetchPendingInstalls,
  fetchPendingTransfers,
  fetchPosture,
  fetchTamperLockouts,
  fetchVarnelDnsEnabled,
  INSTALLS_FAILED,
  MAINTENANCE_FAILED,
  POSTURE_FAILED,
  TRANSFERS_FAILED,
  VIOLATIONS_FAILED,
} from './api';

function client(status: number, body: unknown, seen: string[] = []) {
  return {
    request: async (path: string) => {
      seen.push(path);
      return new Response(typeof body === 'string' ? body : JSON.stringify(body), { status });
    },
  };
}

describe('watch-list calls', () => {
  it('lockouts come from the uncleared violations that hold a lockout', async () => {
    const seen: string[] = [];
    const list = await fetchTamperLockouts(
      client(
        200,
        [
          { virtualMachineId: 'a', employeeName: 'Ann', lockoutInEffect: true },
          { virtualMachineId: 'b', employeeName: 'Bo', lockoutInEffect: false },
          { virtualMachineId: 'c', employeeName: 'Cy' },
        ],
        seen,
      ),
    );
    expect(seen).toEqual(['/api/security-violations?cleared=false']);
    expect(list).toEqual([{ machineId: 'a', employeeName: 'Ann' }]);
  });

  it('reads installs and transfers; a transfer with an empty site has none', async () => {
    expect(
      await fetchPendingInstalls(client(200, [{ virtualMachineId: 'a', employeeName: 'Ann', processName: 'x.exe' }])),
    ).toEqual([{ machineId: 'a', employeeName: 'Ann', processName: 'x.exe' }]);
    expect(
      await fetchPendingTransfers(
        client(200, [
          { virtualMachineId: 'a', employeeName: 'Ann', fileName: 'f.zip', site: '' },
          { virtualMachineId: 'b', employeeName: 'Bo', fileName: 'g.zip', site: 'drive.google.com' },
        ]),
      ),
    ).toEqual([
      { machineId: 'a', employeeName: 'Ann', fileName: 'f.zip', site: null },
      { machineId: 'b', employeeName: 'Bo', fileName: 'g.zip', site: 'drive.google.com' },
    ]);
  });

  it.each([
    ['lockouts', fetchTamperLockouts, VIOLATIONS_FAILED],
    ['maintenance', fetchMaintenanceMachines, MAINTENANCE_FAILED],
    ['installs', fetchPendingInstalls, INSTALLS_FAILED],
    ['transfers', fetchPendingTransfers, TRANSFERS_FAILED],
    ['posture', fetchPosture, POSTURE_FAILED],
  ] as const)(
    '%s: a refusal without a message raises the fixed text, with one the service’s',
    async (_, call, text) => {
      await expect(call(client(500, 'oops'))).rejects.toThrow(text);
      await expect(call(client(403, { message: 'No access.' }))).rejects.toThrow('No access.');
    },
  );

  it('a posture without both counts is a failure', async () => {
    await expect(fetchPosture(client(200, { enforcedCount: 7 }))).rejects.toThrow(POSTURE_FAILED);
    expect(await fetchPosture(client(200, { enforcedCount: 7, totalCount: 9, controls: [] }))).toEqual({
      enforcedCount: 7,
      totalCount: 9,
    });
  });
});

describe('the VarnelDNS status', () => {
  it.each([
    ['enabled', 200, { enabled: true }, true],
    ['disabled', 200, { enabled: false }, false],
    ['a refusal', 403, { enabled: true }, false],
    ['a server error', 500, {}, false],
    ['a body that is not JSON', 200, 'yes', false],
    ['a text instead of a flag', 200, { enabled: 'true' }, false],
  ] as const)('%s counts as %s', async (_, status, body, enabled) => {
    expect(await fetchVarnelDnsEnabled(client(status, body))).toBe(enabled);
  });

  it('a transport error counts as not enabled', async () => {
    expect(await fetchVarnelDnsEnabled({ request: () => Promise.reject(new TypeError('Failed to fetch')) })).toBe(
      false,
    );
  });
});
