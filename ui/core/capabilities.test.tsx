import { act, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { createApiClient } from './api-client';
import {
  createCapabilityCache,
  createClientCapabilityCache,
  useCapabilities,
  type CapabilityCache,
} from './capabilities';
import {
  CAPABILITIES_SAVE_FAILED,
  fetchOwnCapabilities,
  fetchOwnTabPermissions,
  replaceCapabilities,
  setTabPermission,
} from './permissions-api';
import { json, routedFetch } from './testing/fake-fetch';

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

describe('cached capability check', () => {
  it('every check shares one request', async () => {
    const loader = vi.fn(async () => ['DeleteRecordings']);
    const cache = createCapabilityCache(loader);
    const [a, b] = await Promise.all([cache.load(), cache.load()]);
    const c = await cache.load();
    expect(loader).toHaveBeenCalledTimes(1);
    expect([a.has('DeleteRecordings'), b.has('DeleteRecordings'), c.has('DeleteScreenshots')]).toEqual([
      true,
      true,
      false,
    ]);
    expect(c.loaded).toBe(true);
  });

  it('a failure gives the waiting views an empty loaded set and the next view asks again', async () => {
    const loader = vi
      .fn<() => Promise<string[]>>()
      .mockRejectedValueOnce(new Error('403'))
      .mockResolvedValue(['DeleteMessages']);
    const cache = createCapabilityCache(loader);
    const failed = await cache.load();
    expect(failed.loaded).toBe(true);
    expect(failed.has('DeleteMessages')).toBe(false);
    const retried = await cache.load();
    expect(retried.has('DeleteMessages')).toBe(true);
    expect(loader).toHaveBeenCalledTimes(2);
  });

  it('forget makes the next check load again but leaves held sets alone', async () => {
    const loader = vi.fn<() => Promise<string[]>>().mockResolvedValueOnce(['A']).mockResolvedValueOnce(['B']);
    const cache = createCapabilityCache(loader);
    const before = await cache.load();
    cache.forget();
    const after = await cache.load();
    expect([before.has('A'), before.has('B'), after.has('A'), after.has('B')]).toEqual([true, false, false, true]);
  });

  it('a failure of a forgotten request does not drop the newer one', async () => {
    const first = deferred<string[]>();
    const loader = vi.fn<() => Promise<string[]>>().mockReturnValueOnce(first.promise).mockResolvedValue(['New']);
    const cache = createCapabilityCache(loader);
    const old = cache.load();
    cache.forget();
    const fresh = await cache.load();
    first.reject(new Error('late'));
    await old;
    expect((await cache.load()) === fresh).toBe(true);
    expect(loader).toHaveBeenCalledTimes(2);
  });
});

function Probe({ cache }: { cache: CapabilityCache }) {
  const caps = useCapabilities(cache);
  return (
    <span data-testid="probe">{`${caps.loaded ? 'loaded' : 'pending'}:${caps.has('DeleteRecordings') ? 'yes' : 'no'}`}</span>
  );
}

describe('capabilities of a signed-in session', () => {
  it('are loaded again after the session ends, but not after a token refresh', async () => {
    const { fetch, count } = routedFetch({
      'GET /api/administrators/me/capabilities': () => json(200, { capabilities: ['DeleteRecordings'] }),
    });
    const client = createApiClient({ origin: 'http://service.test', fetch });
    const cache = createClientCapabilityCache(client);
    client.setAccessToken('first');
    await cache.load();
    client.setAccessToken('refreshed');
    await cache.load();
    expect(count('GET /api/administrators/me/capabilities')).toBe(1);
    client.setAccessToken(null);
    client.setAccessToken('another administrator');
    await cache.load();
    expect(count('GET /api/administrators/me/capabilities')).toBe(2);
  });
});

describe('capability check in a view', () => {
  it('answers no while pending, then the service set', async () => {
    const gate = deferred<string[]>();
    const cache = createCapabilityCache(() => gate.promise);
    render(<Probe cache={cache} />);
    expect(screen.getByTestId('probe').textContent).toBe('pending:no');
    await act(async () => gate.resolve(['DeleteRecordings']));
    expect(screen.getByTestId('probe').textContent).toBe('loaded:yes');
  });
});

describe('permission service calls', () => {
  const ORIGIN = 'http://service.test';

  it('own capabilities: reads the list, keeping texts only', async () => {
    const { fetch } = routedFetch({
      'GET /api/administrators/me/capabilities': () => json(200, { capabilities: ['A', 3, 'B'] }),
    });
    expect(await fetchOwnCapabilities(createApiClient({ origin: ORIGIN, fetch }))).toEqual(['A', 'B']);
  });

  it.each([
    [
      'own capabilities',
      (c: ReturnType<typeof createApiClient>) => fetchOwnCapabilities(c),
      'GET /api/administrators/me/capabilities',
      'Failed to load your permissions.',
    ],
    [
      'replacing capabilities',
      (c: ReturnType<typeof createApiClient>) => replaceCapabilities('a1', ['A'], c),
      'PUT /api/administrators/a1/capabilities',
      CAPABILITIES_SAVE_FAILED,
    ],
  ])('%s fails with an ApiError carrying its text and status', async (_name, call, route, text) => {
    const { fetch } = routedFetch({ [route]: () => json(403, { code: 'forbidden' }) });
    const error = await call(createApiClient({ origin: ORIGIN, fetch })).catch((e: unknown) => e);
    expect(error).toMatchObject({ name: 'ApiError', status: 403, message: text, code: 'forbidden' });
  });

  it('replacing sends the complete list and answers the stored one', async () => {
    const { fetch, calls } = routedFetch({
      'PUT /api/administrators/x%2Fy/capabilities': () => json(200, { capabilities: ['A'] }),
    });
    expect(await replaceCapabilities('x/y', ['A', 'B'], createApiClient({ origin: ORIGIN, fetch }))).toEqual(['A']);
    expect(calls[0]?.body).toEqual({ capabilities: ['A', 'B'] });
    expect(calls[0]?.headers.get('Content-Type')).toBe('application/json');
  });

  it('own tab permissions: keeps well-formed pairs, fails with the service message or its text', async () => {
    const good = routedFetch({
      'GET /api/tab-permissions/me': () => json(200, [{ tab: 'Logs', level: 'None' }, { tab: 1 }]),
    });
    expect(await fetchOwnTabPermissions(createApiClient({ origin: ORIGIN, fetch: good.fetch }))).toEqual([
      { tab: 'Logs', level: 'None' },
    ]);
    const bad = routedFetch({ 'GET /api/tab-permissions/me': () => json(500, {}) });
    await expect(fetchOwnTabPermissions(createApiClient({ origin: ORIGIN, fetch: bad.fetch }))).rejects.toThrow(
      'Failed to load your access.',
    );
  });

  it('setting one tab permission puts tab and level', async () => {
    const { fetch, calls } = routedFetch({ 'PUT /api/tab-permissions/administrator/a1': () => json(200, {}) });
    await setTabPermission('a1', { tab: 'Logs', level: 'ReadOnly' }, createApiClient({ origin: ORIGIN, fetch }));
    expect(calls[0]?.body).toEqual({ tab: 'Logs', level: 'ReadOnly' });
    const refused = routedFetch({ 'PUT /api/tab-permissions/administrator/a1': () => json(400, { message: 'Nope' }) });
    await expect(
      setTabPermission('a1', { tab: 'Logs', level: 'None' }, createApiClient({ origin: ORIGIN, fetch: refused.fetch })),
    ).rejects.toThrow('Nope');
  });
});
