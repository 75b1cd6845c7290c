import { describe, expect, it, vi } from 'vitest';
import { createApiClient } from '../../core/api-client';
import { ApiError } from '../../core/api-error';
import { json, routedFetch } from '../../core/testing/fake-fetch';
import { fetchMachinesPage, loadFleet, loadWholeFleet, MACHINES_FAILED, type MachinesPage } from './api';
import type { ServiceMachineRecord } from './workstation';

const machines = (from: number, count: number) =>
  Array.from({ length: count }, (_, i) => ({ id: `vm-${from + i}` }) as ServiceMachineRecord);

function pages(answers: Record<number, MachinesPage | Error>) {
  const requested: [number, number][] = [];
  const fetchPage = vi.fn(async (page: number, size: number) => {
    requested.push([page, size]);
    const answer = answers[page];
    if (answer === undefined) throw new Error(`page ${page} was not expected`);
    if (answer instanceof Error) throw answer;
    return answer;
  });
  return { fetchPage, requested };
}

describe('loading the whole fleet', () => {
  it('450 records at 200 a page request pages 1, 2 and 3 in order', async () => {
    const { fetchPage, requested } = pages({
      1: { items: machines(0, 200), totalCount: 450, pageSize: 200 },
      2: { items: machines(200, 200), totalCount: 450, pageSize: 200 },
      3: { items: machines(400, 50), totalCount: 450, pageSize: 200 },
    });
    const all = await loadWholeFleet(fetchPage);
    expect(requested).toEqual([
      [1, 200],
      [2, 200],
      [3, 200],
    ]);
    expect(all).toHaveLength(450);
    expect(all[449]?.id).toBe('vm-449');
  });

  it('an empty second page ends the load with 200 records', async () => {
    const { fetchPage, requested } = pages({
      1: { items: machines(0, 200), totalCount: 450, pageSize: 200 },
      2: { items: [], totalCount: 450, pageSize: 200 },
    });
    expect(await loadWholeFleet(fetchPage)).toHaveLength(200);
    expect(requested.map(([p]) => p)).toEqual([1, 2]);
  });

  it.each([
    ['0', 0],
    ['negative', -5],
  ])('a pageSize of %s is paged with 200', async (_name, size) => {
    const { fetchPage, requested } = pages({
      1: { items: machines(0, 200), totalCount: 250, pageSize: size },
      2: { items: machines(200, 50), totalCount: 250, pageSize: size },
    });
    expect(await loadWholeFleet(fetchPage)).toHaveLength(250);
    expect(requested).toEqual([
      [1, 200],
      [2, 200],
    ]);
  });

  it('follows the page size the service answers', async () => {
    const { fetchPage, requested } = pages({
      1: { items: machines(0, 100), totalCount: 250, pageSize: 100 },
      2: { items: machines(100, 100), totalCount: 250, pageSize: 100 },
      3: { items: machines(200, 50), totalCount: 250, pageSize: 100 },
    });
    expect(await loadWholeFleet(fetchPage)).toHaveLength(250);
    expect(requested).toEqual([
      [1, 200],
      [2, 100],
      [3, 100],
    ]);
  });

  it.each([
    ['an empty fleet', { items: [], totalCount: 0, pageSize: 200 }, 0],
    ['exactly one full page', { items: machines(0, 200), totalCount: 200, pageSize: 200 }, 200],
  ])('%s needs one request', async (_name, first, count) => {
    const { fetchPage, requested } = pages({ 1: first });
    expect(await loadWholeFleet(fetchPage)).toHaveLength(count);
    expect(requested).toHaveLength(1);
  });

  it('a failing page ends the load with its error and keeps nothing', async () => {
    const failure = new ApiError(MACHINES_FAILED, 500);
    const { fetchPage, requested } = pages({
      1: { items: machines(0, 200), totalCount: 600, pageSize: 200 },
      2: failure,
      3: { items: machines(400, 200), totalCount: 600, pageSize: 200 },
    });
    await expect(loadWholeFleet(fetchPage)).rejects.toBe(failure);
    expect(requested.map(([p]) => p)).toEqual([1, 2]);
  });
});

describe('one page of machines', () => {
  const ORIGIN = 'http://service.test';

  it('asks with page and pageSize and reads items, totalCount and pageSize', async () => {
    const { fetch, calls } = routedFetch({
      'GET /api/vms': () => json(200, { items: [{ id: 'a' }], totalCount: 1, pageSize: 200 }),
    });
    const page = await fetchMachinesPage(2, 50, createApiClient({ origin: ORIGIN, fetch }));
    expect(calls[0]?.url).toBe(`${ORIGIN}/api/vms?page=2&pageSize=50`);
    expect(page).toEqual({ items: [{ id: 'a' }], totalCount: 1, pageSize: 200 });
  });

  it('an answer with missing members reads as an empty page', async () => {
    const { fetch } = routedFetch({ 'GET /api/vms': () => json(200, {}) });
    expect(await fetchMachinesPage(1, 200, createApiClient({ origin: ORIGIN, fetch }))).toEqual({
      items: [],
      totalCount: 0,
      pageSize: 0,
    });
  });

  it.each([
    ['no message', {}, MACHINES_FAILED, null],
    [
      'a service message and code',
      { message: 'Organisation suspended.', code: 'org_suspended' },
      'Organisation suspended.',
      'org_suspended',
    ],
  ])('a failure with %s raises an ApiError', async (_name, body, message, code) => {
    const { fetch } = routedFetch({ 'GET /api/vms': () => json(403, body) });
    const error = await loadFleet(createApiClient({ origin: ORIGIN, fetch })).catch((e: unknown) => e);
    expect(error).toMatchObject({ name: 'ApiError', status: 403, message, code });
  });
});
