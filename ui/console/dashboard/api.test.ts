import { describe, expect, it } from 'vitest';
import { createApiClient } from '../../core/api-client';
import { ACTIVITY_FAILED, fetchActivitySummary } from './api';

function clientAnswering(status: number, body: string) {
  const urls: string[] = [];
  const client = createApiClient({
    origin: 'https://svc.example',
    fetch: async (input) => {
      urls.push(input);
      return new Response(body, { status, headers: { 'Content-Type': 'application/json' } });
    },
  });
  return { client, urls };
}

const now = new Date('2026-12-15T08:30:00.000Z');

describe('activity summary', () => {
  it('asks for the seven days up to now, and nothing else', async () => {
    const { client, urls } = clientAnswering(200, JSON.stringify({ totalSeconds: 10 }));
    await fetchActivitySummary(now, client);
    const url = new URL(urls[0] as string);
    expect(url.pathname).toBe('/api/activity/summary');
    expect([...url.searchParams.keys()]).toEqual(['fromUtc', 'toUtc']);
    expect(url.searchParams.get('fromUtc')).toBe('2026-12-08T08:30:00.000Z');
    expect(url.searchParams.get('toUtc')).toBe('2026-12-15T08:30:00.000Z');
  });

  it('reads the five figures; missing, negative or non-numeric ones count as zero', async () => {
    const body = { totalSeconds: 7200, productiveSeconds: 3600, neutralSeconds: '12', unproductiveSeconds: -4 };
    const { client } = clientAnswering(200, JSON.stringify(body));
    await expect(fetchActivitySummary(now, client)).resolves.toEqual({
      totalSeconds: 7200,
      productiveSeconds: 3600,
      neutralSeconds: 0,
      unproductiveSeconds: 0,
      unknownSeconds: 0,
    });
  });

  it.each([
    [
      'a refusal with a message',
      500,
      JSON.stringify({ message: 'Analytics are warming up' }),
      'Analytics are warming up',
    ],
    ['a refusal without a body', 503, '', ACTIVITY_FAILED],
    ['a success that is not JSON', 200, '<html>', ACTIVITY_FAILED],
    ['a success that is null', 200, 'null', ACTIVITY_FAILED],
  ])('%s fails with "%s"', async (_, status, body, message) => {
    const { client } = clientAnswering(status, body);
    await expect(fetchActivitySummary(now, client)).rejects.toThrow(message);
  });
});
