import { describe, expect, it } from 'vitest';
import { createApiClient } from '../../core/api-client';
import { ApiError } from '../../core/api-error';
import { json, routedFetch, type Route } from '../../core/testing/fake-fetch';
import {
  DAYS_FAILED,
  DELETE_FAILED,
  deleteScreenshot,
  fetchScreenshotDays,
  fetchScreenshotImage,
  fetchScreenshotPage,
  IMAGE_FAILED,
  PAGE_FAILED,
} from './api';
import type { RequestClient } from '../../core/request/service-call';

function client(routes: Record<string, Route | Route[]>) {
  const fake = routedFetch(routes);
  return { client: createApiClient({ origin: 'http://service', fetch: fake.fetch }), ...fake };
}

const ITEM = {
  id: 's1',
  screenshotRef: 'ref-1',
  capturedUtc: '2026-12-15T08:30:00Z',
  category: 'Productive',
  taskLabel: 'Report',
  applicationName: 'Excel',
  windowTitle: 'Book1',
  url: null,
};

describe('screenshot calls', () => {
  it('asks for a page of 100, with the range when one applies', async () => {
    const { client: c, calls } = client({
      'GET /api/vms/vm%2F1/screenshots/page': () => json(200, { items: [], totalCount: 0 }),
    });
    await fetchScreenshotPage(c, 'vm/1', 2, null);
    await fetchScreenshotPage(c, 'vm/1', 1, { fromUtc: '2026-12-01T00:00:00.000Z', toUtc: '2026-12-02T00:00:00.000Z' });
    expect(calls.map((call) => Object.fromEntries(new URL(call.url).searchParams))).toEqual([
      { page: '2', pageSize: '100' },
      { page: '1', pageSize: '100', fromUtc: '2026-12-01T00:00:00.000Z', toUtc: '2026-12-02T00:00:00.000Z' },
    ]);
  });

  it('reads the samples and the total, with missing members as none', async () => {
    const { client: c } = client({
      'GET /api/vms/vm-1/screenshots/page': () =>
        json(200, {
          items: [ITEM, { id: 's2', capturedUtc: '2026-12-15T08:31:00Z', screenshotRef: '' }],
          totalCount: 250,
        }),
    });
    const page = await fetchScreenshotPage(c, 'vm-1', 1, null);
    expect(page.totalCount).toBe(250);
    expect(page.items).toEqual([
      { ...ITEM, url: null },
      {
        id: 's2',
        screenshotRef: null,
        capturedUtc: '2026-12-15T08:31:00Z',
        category: '',
        taskLabel: null,
        applicationName: null,
        windowTitle: null,
        url: null,
      },
    ]);
  });

  it.each([
    ['an answer without items', { totalCount: 3 }],
    ['a list instead of an object', [ITEM]],
  ])('fails a page with %s', async (_name, body) => {
    const { client: c } = client({ 'GET /api/vms/vm-1/screenshots/page': () => json(200, body) });
    await expect(fetchScreenshotPage(c, 'vm-1', 1, null)).rejects.toThrow(PAGE_FAILED);
  });

  it('sends the offset for the days and reads date and count', async () => {
    const { client: c, calls } = client({
      'GET /api/vms/vm-1/screenshots/days': () =>
        json(200, [{ date: '2026-12-15', count: 340 }, { date: '2026-12-14' }]),
    });
    expect(await fetchScreenshotDays(c, 'vm-1', -300)).toEqual([
      { date: '2026-12-15', count: 340 },
      { date: '2026-12-14', count: 0 },
    ]);
    expect(new URL(calls[0]?.url ?? '').searchParams.get('utcOffsetMinutes')).toBe('-300');
  });

  it('fetches an image as a blob of the type the service sent', async () => {
    const { client: c } = client({
      'GET /api/activity/screenshots/a%2Fb': () =>
        new Response(new Uint8Array([1, 2, 3]), { status: 200, headers: { 'Content-Type': 'image/webp' } }),
    });
    const blob = await fetchScreenshotImage(c, 'a/b');
    expect(blob.type).toBe('image/webp');
    expect([...new Uint8Array(await blob.arrayBuffer())]).toEqual([1, 2, 3]);
  });

  it('deletes one screenshot of the machine', async () => {
    const { client: c, calls } = client({
      'DELETE /api/vms/vm-1/screenshots/s%201': () => new Response(null, { status: 204 }),
    });
    await deleteScreenshot(c, 'vm-1', 's 1');
    expect(calls.map((call) => `${call.method} ${call.path}`)).toEqual(['DELETE /api/vms/vm-1/screenshots/s%201']);
  });

  const cases: [string, string, string, (c: RequestClient) => Promise<unknown>][] = [
    ['page', 'GET /api/vms/vm-1/screenshots/page', PAGE_FAILED, (c) => fetchScreenshotPage(c, 'vm-1', 1, null)],
    ['days', 'GET /api/vms/vm-1/screenshots/days', DAYS_FAILED, (c) => fetchScreenshotDays(c, 'vm-1', 0)],
    ['image', 'GET /api/activity/screenshots/r1', IMAGE_FAILED, (c) => fetchScreenshotImage(c, 'r1')],
    ['delete', 'DELETE /api/vms/vm-1/screenshots/s1', DELETE_FAILED, (c) => deleteScreenshot(c, 'vm-1', 's1')],
  ];

  it.each(cases)('%s: the service message and the status travel', async (_name, route, _text, call) => {
    const { client: c } = client({ [route]: () => json(409, { message: 'Not now.' }) });
    const error = await call(c).catch((e: unknown) => e);
    expect(error).toBeInstanceOf(ApiError);
    expect((error as ApiError).message).toBe('Not now.');
    expect((error as ApiError).status).toBe(409);
  });

  it.each(cases)('%s: a failure without a message gives the fixed text', async (_name, route, text, call) => {
    const { client: c } = client({ [route]: () => new Response('', { status: 500 }) });
    await expect(call(c)).rejects.toThrow(text);
  });
});
