import { describe, expect, it } from 'vitest';
import { routedFetch } from '../../core/testing/fake-fetch';
import { createApiClient } from '../../core/api-client';
import { BREAK_SUMMARY_FAILED, breakSummaryPath, loadBreakSummary, localMidnight, readBreakSummary } from './api';

describe('break summary call', () => {
  it('asks from local midnight to now, as encoded UTC instants', () => {
    const now = new Date(2026, 2, 4, 15, 30, 12, 250);
    const midnight = new Date(2026, 2, 4);
    expect(localMidnight(now).getTime()).toBe(midnight.getTime());
    expect(breakSummaryPath(now)).toBe(
      `/api/breaks/summary?fromUtc=${encodeURIComponent(midnight.toISOString())}&toUtc=${encodeURIComponent(now.toISOString())}`,
    );
    expect(breakSummaryPath(now)).toContain('%3A');
  });

  it.each([
    [
      'a list of entries',
      [
        {
          virtualMachineId: 'a',
          totalBreakSeconds: 60,
          breakCount: 1,
          onBreak: true,
          activeBreakStartedUtc: 'S',
          activeBreakPlannedSeconds: 900,
          activeBreakIsOverstay: false,
        },
      ],
      { a: { machineId: 'a', totalBreakSeconds: 60, onBreak: true, activeBreakStartedUtc: 'S' } },
    ],
    ['entries without a machine id are left out', [{ totalBreakSeconds: 1 }, { virtualMachineId: '' }, null, 'x'], {}],
    [
      'members of the wrong kind read as zero or false',
      [{ virtualMachineId: 'a', totalBreakSeconds: '60', onBreak: 'yes', activeBreakStartedUtc: 5 }],
      { a: { totalBreakSeconds: 0, onBreak: false, activeBreakStartedUtc: null } },
    ],
  ])('reads %s', (_name, body, expected) => {
    const map = readBreakSummary(body);
    expect(Object.fromEntries([...map].map(([key, value]) => [key, value]))).toMatchObject(expected);
    expect(map.size).toBe(Object.keys(expected).length);
  });

  it('sends the request with the bearer token and reads the list', async () => {
    const fake = routedFetch({
      'GET /api/breaks/summary': () =>
        new Response(JSON.stringify([{ virtualMachineId: 'a', onBreak: true }]), { status: 200 }),
    });
    const client = createApiClient({ origin: 'http://svc', fetch: fake.fetch });
    client.setAccessToken('tok');
    const map = await loadBreakSummary(client, new Date(2026, 0, 2, 3, 4, 5));
    expect(map.get('a')?.onBreak).toBe(true);
    expect(fake.calls[0]?.headers.get('Authorization')).toBe('Bearer tok');
    expect(fake.calls[0]?.url).toBe('http://svc' + breakSummaryPath(new Date(2026, 0, 2, 3, 4, 5)));
  });

  it('refuses an answer that is not a list', () => {
    expect(() => readBreakSummary({ items: [] })).toThrow(BREAK_SUMMARY_FAILED);
  });

  it.each([
    [500, { message: 'Database unavailable' }, 'Database unavailable'],
    [500, 'not json', BREAK_SUMMARY_FAILED],
    [200, 'not json', BREAK_SUMMARY_FAILED],
  ])('a %i answer of %j fails with "%s"', async (status, body, text) => {
    const fake = routedFetch({
      'GET /api/breaks/summary': () => new Response(typeof body === 'string' ? body : JSON.stringify(body), { status }),
    });
    const client = createApiClient({ origin: 'http://svc', fetch: fake.fetch });
    await expect(loadBreakSummary(client, new Date())).rejects.toThrow(text);
  });
});
