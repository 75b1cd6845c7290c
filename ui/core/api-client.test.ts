import { describe, expect, it, vi } from 'vitest';
import { CLIENT_HEADER, createApiClient, REFRESH_LOCK_NAME, type LockManagerLike } from './api-client';

const ORIGIN = 'http://service.test';

interface Call {
  url: string;
  init: RequestInit;
  headers: Headers;
}

type Answer = (call: Call) => Response | Promise<Response>;

function json(status: number, body: unknown): Response {
  return new Response(JSON.stringify(body), { status, headers: { 'Content-Type': 'application/json' } });
}

/** A fetch that records every call and answers through `answer`. */
function recordingFetch(answer: Answer) {
  const calls: Call[] = [];
  const fetch = vi.fn(async (url: string, init: RequestInit = {}) => {
    const call = { url, init, headers: new Headers(init.headers) };
    calls.push(call);
    return answer(call);
  });
  return { fetch, calls };
}

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

const isRefresh = (call: Call) => call.url === `${ORIGIN}/api/auth/refresh`;

describe('request headers', () => {
  it('before any sign-in sends the client header but no Authorization', async () => {
    const { fetch, calls } = recordingFetch(() => json(200, {}));
    const client = createApiClient({ origin: ORIGIN, fetch });
    await client.request('/api/vms');
    expect(calls[0]?.url).toBe(`${ORIGIN}/api/vms`);
    expect(calls[0]?.headers.get(CLIENT_HEADER)).toBe('admin-web (web)');
    expect(calls[0]?.headers.has('Authorization')).toBe(false);
    expect(calls[0]?.init.credentials).toBe('include');
  });

  it('with a token sends it as a bearer and replaces a client header given by the caller', async () => {
    const { fetch, calls } = recordingFetch(() => json(200, {}));
    const client = createApiClient({ origin: ORIGIN, fetch });
    client.setAccessToken('abc');
    await client.request('/api/vms', { headers: { 'X-VarnelTeam-Client': 'other' } });
    expect(calls[0]?.headers.get('Authorization')).toBe('Bearer abc');
    expect(calls[0]?.headers.get(CLIENT_HEADER)).toBe('admin-web (web)');
  });

  const form = new FormData();
  form.append('file', new Blob(['x']), 'x.txt');
  it.each([
    ['a JSON text body without a type', { method: 'POST', body: '{"a":1}' }, 'application/json'],
    ['a caller-set type', { method: 'POST', body: 'a,b', headers: { 'content-type': 'text/csv' } }, 'text/csv'],
    ['a multipart form', { method: 'POST', body: form }, null],
    ['no body', { method: 'GET' }, null],
  ] as [string, RequestInit, string | null][])('%s gets its content type', async (_name, init, expected) => {
    const { fetch, calls } = recordingFetch(() => json(200, {}));
    const client = createApiClient({ origin: ORIGIN, fetch });
    await client.request('/api/x', init);
    expect(calls[0]?.headers.get('Content-Type')).toBe(expected);
  });

  it('passes the other options through unchanged', async () => {
    const { fetch, calls } = recordingFetch(() => json(200, {}));
    const client = createApiClient({ origin: ORIGIN, fetch });
    await client.request('/api/x', { method: 'DELETE', keepalive: true });
    expect(calls[0]?.init.method).toBe('DELETE');
    expect(calls[0]?.init.keepalive).toBe(true);
  });

  it('returns an error status without raising', async () => {
    const { fetch } = recordingFetch(() => json(500, { message: 'boom' }));
    const client = createApiClient({ origin: ORIGIN, fetch });
    expect((await client.request('/api/x')).status).toBe(500);
  });
});

describe('refresh after 401', () => {
  it('ten simultaneous 401s make exactly one refresh and ten retries', async () => {
    const gate = deferred<Response>();
    const { fetch, calls } = recordingFetch((call) => {
      if (isRefresh(call)) return gate.promise;
      return call.headers.get('Authorization') === 'Bearer fresh' ? json(200, { ok: true }) : json(401, {});
    });
    const client = createApiClient({ origin: ORIGIN, fetch });
    const pending = Array.from({ length: 10 }, (_, i) => client.request(`/api/item/${i}`));
    // Let all ten first attempts fail before the refresh answers.
    await vi.waitFor(() => expect(calls.filter(isRefresh)).toHaveLength(1));
    await new Promise((r) => setTimeout(r, 0));
    gate.resolve(json(200, { accessToken: 'fresh' }));
    const responses = await Promise.all(pending);
    expect(responses.map((r) => r.status)).toEqual(Array(10).fill(200));
    expect(calls.filter(isRefresh)).toHaveLength(1);
    const retried = calls.filter((c) => !isRefresh(c) && c.headers.get('Authorization') === 'Bearer fresh');
    expect(retried.map((c) => c.url).sort()).toEqual(
      Array.from({ length: 10 }, (_, i) => `${ORIGIN}/api/item/${i}`).sort(),
    );
    expect(client.getAccessToken()).toBe('fresh');
  });

  it('the refresh request carries only the client header and credentials', async () => {
    const { fetch, calls } = recordingFetch((call) =>
      isRefresh(call) ? json(200, { accessToken: 't' }) : json(401, {}),
    );
    const client = createApiClient({ origin: ORIGIN, fetch });
    client.setAccessToken('old');
    await client.request('/api/x');
    const refresh = calls.find(isRefresh);
    expect(refresh?.init.method).toBe('POST');
    expect(refresh?.init.credentials).toBe('include');
    expect(refresh?.init.body ?? null).toBeNull();
    expect([...(refresh?.headers.keys() ?? [])]).toEqual([CLIENT_HEADER.toLowerCase()]);
  });

  it('a retried request that again gets 401 is returned unchanged with no second refresh', async () => {
    const handler = vi.fn();
    const { fetch, calls } = recordingFetch((call) =>
      isRefresh(call) ? json(200, { accessToken: 't' }) : json(401, { n: calls.length }),
    );
    const client = createApiClient({ origin: ORIGIN, fetch });
    client.setUnauthorizedHandler(handler);
    const response = await client.request('/api/x');
    expect(response.status).toBe(401);
    expect(await response.json()).toEqual({ n: 3 });
    expect(calls.filter(isRefresh)).toHaveLength(1);
    expect(calls).toHaveLength(3);
    expect(handler).not.toHaveBeenCalled();
  });

  it('a refused refresh clears the token before the handler runs, so its requests go without one', async () => {
    const seenByHandler: (string | null)[] = [];
    const { fetch, calls } = recordingFetch((call) => (isRefresh(call) ? json(401, {}) : json(401, {})));
    const client = createApiClient({ origin: ORIGIN, fetch });
    client.setAccessToken('stale');
    client.setUnauthorizedHandler(() => {
      seenByHandler.push(client.getAccessToken());
      void client.request('/api/from-handler', {}, false);
    });
    const response = await client.request('/api/x');
    expect(response.status).toBe(401);
    expect(seenByHandler).toEqual([null]);
    const fromHandler = calls.find((c) => c.url.endsWith('/api/from-handler'));
    expect(fromHandler?.headers.has('Authorization')).toBe(false);
  });

  it('without a handler a refused refresh only returns the 401', async () => {
    const { fetch, calls } = recordingFetch(() => json(401, {}));
    const client = createApiClient({ origin: ORIGIN, fetch });
    expect((await client.request('/api/x')).status).toBe(401);
    expect(calls).toHaveLength(2);
  });

  it.each([
    ['allowRefresh no', '/api/x', false],
    ['the refresh path itself', '/api/auth/refresh', true],
  ])('a 401 with %s is returned without refreshing', async (_name, path, allow) => {
    const { fetch, calls } = recordingFetch(() => json(401, {}));
    const client = createApiClient({ origin: ORIGIN, fetch });
    const handler = vi.fn();
    client.setUnauthorizedHandler(handler);
    expect((await client.request(path, {}, allow)).status).toBe(401);
    expect(calls).toHaveLength(1);
    expect(handler).not.toHaveBeenCalled();
  });

  it.each([
    ['no body', () => new Response('', { status: 200 })],
    ['a body without a token', () => json(200, {})],
    ['a token that is not text', () => json(200, { accessToken: 12 })],
  ])('a 2xx refresh with %s counts as refused', async (_name, answer) => {
    const { fetch } = recordingFetch((call) => (isRefresh(call) ? answer() : json(401, {})));
    const client = createApiClient({ origin: ORIGIN, fetch });
    client.setAccessToken('stale');
    const handler = vi.fn();
    client.setUnauthorizedHandler(handler);
    expect(await client.refreshAccessToken()).toBe(false);
    expect(client.getAccessToken()).toBeNull();
  });

  it('a refresh transport error reaches every waiter and does not call the handler', async () => {
    const gate = deferred<Response>();
    const { fetch, calls } = recordingFetch((call) => (isRefresh(call) ? gate.promise : json(401, {})));
    const client = createApiClient({ origin: ORIGIN, fetch });
    const handler = vi.fn();
    client.setUnauthorizedHandler(handler);
    const pending = [1, 2, 3].map((i) => client.request(`/api/${i}`));
    await vi.waitFor(() => expect(calls.filter(isRefresh)).toHaveLength(1));
    await new Promise((r) => setTimeout(r, 0));
    gate.reject(new TypeError('Failed to fetch'));
    const results = await Promise.allSettled(pending);
    expect(results.map((r) => r.status)).toEqual(['rejected', 'rejected', 'rejected']);
    for (const r of results) expect((r as PromiseRejectedResult).reason).toBeInstanceOf(TypeError);
    expect(handler).not.toHaveBeenCalled();
    // The handle is released: the next 401 refreshes again.
    await client.refreshAccessToken().catch(() => undefined);
    expect(calls.filter(isRefresh)).toHaveLength(2);
  });

  it('a transport failure of the request itself propagates unchanged', async () => {
    const failure = new TypeError('offline');
    const client = createApiClient({ origin: ORIGIN, fetch: () => Promise.reject(failure) });
    await expect(client.request('/api/x')).rejects.toBe(failure);
  });

  it('takes the named cross-window lock around the refresh when the page has locks', async () => {
    const order: string[] = [];
    const locks: LockManagerLike = {
      async request(name, callback) {
        order.push(`lock ${name}`);
        const result = await callback();
        order.push('unlock');
        return result;
      },
    };
    const { fetch } = recordingFetch((call) => {
      if (isRefresh(call)) {
        order.push('refresh');
        return json(200, { accessToken: 't' });
      }
      return json(200, {});
    });
    const client = createApiClient({ origin: ORIGIN, fetch, locks: () => locks });
    expect(await client.refreshAccessToken()).toBe(true);
    expect(order).toEqual([`lock ${REFRESH_LOCK_NAME}`, 'refresh', 'unlock']);
  });

  it.each([
    ['rejects the request', { request: () => Promise.reject(new DOMException('denied', 'SecurityError')) }],
    [
      'throws at once',
      {
        request: () => {
          throw new DOMException('denied', 'SecurityError');
        },
      },
    ],
  ] as [string, LockManagerLike][])('a lock manager that %s still lets the refresh run once', async (_name, locks) => {
    const { fetch, calls } = recordingFetch(() => json(200, { accessToken: 't' }));
    const client = createApiClient({ origin: ORIGIN, fetch, locks: () => locks });
    expect(await client.refreshAccessToken()).toBe(true);
    expect(calls.filter(isRefresh)).toHaveLength(1);
  });

  it('a transport error inside the lock is not retried outside it', async () => {
    const locks: LockManagerLike = { request: (_name, callback) => callback() };
    const { fetch, calls } = recordingFetch(() => Promise.reject(new TypeError('offline')));
    const client = createApiClient({ origin: ORIGIN, fetch, locks: () => locks });
    await expect(client.refreshAccessToken()).rejects.toThrow('offline');
    expect(calls.filter(isRefresh)).toHaveLength(1);
  });

  it('a second refresh after the first has ended sends its own request', async () => {
    const { fetch, calls } = recordingFetch(() => json(200, { accessToken: 't' }));
    const client = createApiClient({ origin: ORIGIN, fetch });
    await client.refreshAccessToken();
    await client.refreshAccessToken();
    expect(calls.filter(isRefresh)).toHaveLength(2);
  });
});

describe('a 401 that arrives after a refresh', () => {
  // The slow request goes out with the token it was given and answers 401 only
  // after something else has changed the token.
  it.each([
    [
      'another request refreshed the token in the meantime',
      async (client: ReturnType<typeof createApiClient>) => {
        expect((await client.request('/api/fast')).status).toBe(200);
      },
    ],
    [
      'a sign-in set a token in the meantime',
      async (client: ReturnType<typeof createApiClient>) => {
        client.setAccessToken('fresh');
      },
    ],
  ])('retries once with the current token and starts no refresh when %s', async (_name, meanwhile) => {
    const slow = deferred<Response>();
    const { fetch, calls } = recordingFetch((call) => {
      if (isRefresh(call)) return json(200, { accessToken: 'fresh' });
      const fresh = call.headers.get('Authorization') === 'Bearer fresh';
      if (call.url.endsWith('/api/slow') && !fresh) return slow.promise;
      return fresh ? json(200, { url: call.url }) : json(401, {});
    });
    const client = createApiClient({ origin: ORIGIN, fetch });
    const handler = vi.fn();
    client.setUnauthorizedHandler(handler);
    const pending = client.request('/api/slow');
    await vi.waitFor(() => expect(calls).toHaveLength(1));
    await meanwhile(client);
    const refreshesBefore = calls.filter(isRefresh).length;
    slow.resolve(json(401, {}));
    const response = await pending;
    expect(response.status).toBe(200);
    expect(await response.json()).toEqual({ url: `${ORIGIN}/api/slow` });
    expect(calls.filter(isRefresh)).toHaveLength(refreshesBefore);
    expect(calls.filter((c) => c.url.endsWith('/api/slow')).map((c) => c.headers.get('Authorization'))).toEqual([
      calls[0]?.headers.get('Authorization') ?? null,
      'Bearer fresh',
    ]);
    expect(handler).not.toHaveBeenCalled();
  });

  it('a retry with the newer token that again gets 401 is returned without a refresh', async () => {
    const slow = deferred<Response>();
    const { fetch, calls } = recordingFetch((call) => {
      if (isRefresh(call)) return json(200, { accessToken: 'other' });
      if (call.headers.get('Authorization') === 'Bearer old') return slow.promise;
      return json(401, { second: true });
    });
    const client = createApiClient({ origin: ORIGIN, fetch });
    client.setAccessToken('old');
    const pending = client.request('/api/x');
    await vi.waitFor(() => expect(calls).toHaveLength(1));
    client.setAccessToken('newer');
    slow.resolve(json(401, {}));
    const response = await pending;
    expect(response.status).toBe(401);
    expect(await response.json()).toEqual({ second: true });
    expect(calls.filter(isRefresh)).toHaveLength(0);
    expect(calls).toHaveLength(2);
  });
});

/**
 * Named locks shared by the windows of one application: a request waits until
 * every earlier holder of the same name has finished, like the Web Locks API.
 */
function sharedLocks(): LockManagerLike {
  const tails = new Map<string, Promise<unknown>>();
  return {
    request(name, callback) {
      const before = tails.get(name) ?? Promise.resolve();
      const run = before.then(() => callback());
      tails.set(
        name,
        run.catch(() => undefined),
      );
      return run;
    },
  };
}

/**
 * The service's refresh endpoint with a rotating refresh cookie in one jar
 * that both windows send from: each refresh spends the cookie it was sent with
 * and sets a new one; a spent cookie is refused.
 */
function rotatingRefreshService() {
  const jar = { cookie: 'r1' };
  let valid = 'r1';
  let issued = 1;
  let inFlight = 0;
  const seen = { refreshes: 0, refused: 0, mostAtOnce: 0 };
  const windowFetch = (window: string) =>
    recordingFetch(async (call) => {
      if (isRefresh(call)) {
        const presented = jar.cookie;
        seen.refreshes++;
        inFlight++;
        seen.mostAtOnce = Math.max(seen.mostAtOnce, inFlight);
        // The service takes a moment, long enough for a second window to overlap.
        await new Promise((r) => setTimeout(r, 5));
        inFlight--;
        if (presented !== valid) {
          seen.refused++;
          return json(401, {});
        }
        issued++;
        valid = `r${issued}`;
        jar.cookie = valid;
        return json(200, { accessToken: `${window}-t${issued}` });
      }
      const bearer = call.headers.get('Authorization') ?? '';
      return bearer.startsWith(`Bearer ${window}-t`) ? json(200, {}) : json(401, {});
    });
  return { windowFetch, seen };
}

describe('refresh across windows', () => {
  it('two windows refresh one after the other under the shared lock, each with the cookie the other left', async () => {
    const service = rotatingRefreshService();
    const locks = sharedLocks();
    const windows = ['console', 'live'].map((name) => {
      const { fetch, calls } = service.windowFetch(name);
      const client = createApiClient({ origin: ORIGIN, fetch, locks: () => locks });
      client.setAccessToken('expired');
      const handler = vi.fn();
      client.setUnauthorizedHandler(handler);
      return { client, calls, handler };
    });
    const responses = await Promise.all(
      windows.flatMap(({ client }) => [1, 2, 3].map((i) => client.request(`/api/item/${i}`))),
    );
    expect(responses.map((r) => r.status)).toEqual(Array(6).fill(200));
    // One refresh per window, never two at the service at once, none refused.
    for (const window of windows) {
      expect(window.calls.filter(isRefresh)).toHaveLength(1);
      expect(window.handler).not.toHaveBeenCalled();
    }
    expect(service.seen).toEqual({ refreshes: 2, refused: 0, mostAtOnce: 1 });
  });
});

describe('token observers', () => {
  it('are told of each change and not after unsubscribing', () => {
    const client = createApiClient({ origin: ORIGIN, fetch: () => Promise.reject(new Error('unused')) });
    const seen: (string | null)[] = [];
    const stop = client.subscribe(() => seen.push(client.getAccessToken()));
    client.setAccessToken('a');
    client.setAccessToken('a');
    client.setAccessToken(null);
    stop();
    client.setAccessToken('b');
    expect(seen).toEqual(['a', null]);
  });
});
