import { HttpClient, HttpError, HttpResponse, type HttpRequest } from '@microsoft/signalr';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { createApiClient } from '../api-client';
import { json, routedFetch, type Route } from '../testing/fake-fetch';
import { signalRConnectionFactory, type HubConnectionPort } from './hub-connection';
import { createHubTokenSource, EXPIRY_MARGIN_MS, tokenExpiresAt } from './hub-token-source';

const ORIGIN = 'http://service.test';
const START = Date.UTC(2025, 2, 3, 9, 0, 0);

/** An access token whose payload says when it ends. */
function tokenEnding(name: string, endMs: number): string {
  const payload = btoa(JSON.stringify({ sub: name, exp: endMs / 1000 })).replace(/=+$/, '');
  return `eyJhbGciOiJIUzI1NiJ9.${payload}.sig`;
}

const FIRST = tokenEnding('first', START + 10 * 60_000);
const SECOND = tokenEnding('second', START + 20 * 60_000);

function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((res) => {
    resolve = res;
  });
  return { promise, resolve };
}

/**
 * The hub endpoint over long polling, as far as a connection needs it: a
 * negotiation that accepts only the tokens the service currently honours, the
 * handshake, and a poll the test can break to drop the connection.
 */
class FakeHubServer extends HttpClient {
  accepted = new Set<string>();
  readonly negotiations: string[] = [];
  private outbox: string[] = [];
  private waiting: ((response: HttpResponse) => void) | null = null;
  private connections = 0;
  private freshConnection = false;

  override async send(request: HttpRequest): Promise<HttpResponse> {
    const url = new URL(request.url ?? '');
    const bearer = (request.headers?.['Authorization'] ?? '').replace(/^Bearer /, '');
    if (url.pathname.endsWith('/negotiate')) {
      this.negotiations.push(bearer);
      if (!this.accepted.has(bearer)) throw new HttpError('Unauthorized', 401);
      this.connections++;
      this.freshConnection = true;
      return new HttpResponse(
        200,
        'OK',
        JSON.stringify({
          negotiateVersion: 1,
          connectionId: `c${this.connections}`,
          connectionToken: `t${this.connections}`,
          availableTransports: [{ transport: 'LongPolling', transferFormats: ['Text'] }],
        }),
      );
    }
    if (request.method === 'DELETE') return new HttpResponse(202, 'Accepted', '');
    if (request.method === 'POST') {
      // The only message a client sends first is the handshake; pings need no answer.
      if (typeof request.content === 'string' && request.content.includes('"protocol"')) this.push('{}\u001e');
      return new HttpResponse(200, 'OK', '');
    }
    // A poll: the first after a negotiation answers at once, later ones wait for content.
    if (this.freshConnection || this.outbox.length > 0) {
      this.freshConnection = false;
      return new HttpResponse(200, 'OK', this.outbox.shift() ?? '');
    }
    return new Promise<HttpResponse>((resolve, reject) => {
      this.waiting = resolve;
      if (request.abortSignal) request.abortSignal.onabort = () => reject(new Error('aborted'));
    });
  }

  private push(message: string): void {
    const waiting = this.waiting;
    this.waiting = null;
    if (waiting) waiting(new HttpResponse(200, 'OK', message));
    else this.outbox.push(message);
  }

  /** The service loses the connection: the open poll fails. */
  drop(): void {
    const waiting = this.waiting;
    this.waiting = null;
    waiting?.(new HttpResponse(500, 'Internal Server Error', ''));
  }
}

function rig(refresh: Route | Route[]) {
  const clock = { now: START };
  const { fetch, count } = routedFetch({
    'POST /api/auth/refresh': refresh,
    'GET /api/vms': (call) =>
      call.headers.get('Authorization') === `Bearer ${SECOND}` ? json(200, []) : json(401, {}),
  });
  const client = createApiClient({ origin: ORIGIN, fetch });
  client.setAccessToken(FIRST);
  const server = new FakeHubServer();
  server.accepted.add(FIRST);
  const create = signalRConnectionFactory({ origin: ORIGIN, client, now: () => clock.now, httpClient: server });
  const refreshes = () => count('POST /api/auth/refresh');
  return { clock, client, server, create, refreshes };
}

const opened: HubConnectionPort[] = [];

afterEach(async () => {
  await Promise.all(opened.splice(0).map((connection) => connection.stop()));
});

/** Starts a connection and reports its reconnections. */
async function connect(create: () => Promise<HubConnectionPort>) {
  const connection = await create();
  opened.push(connection);
  const reconnected = vi.fn();
  const closed = vi.fn();
  connection.onreconnected(reconnected);
  connection.onclose(closed);
  await connection.start();
  return { connection, reconnected, closed };
}

describe('the status connection after the access token has expired', () => {
  it('a reconnection negotiates with a refreshed token', async () => {
    const r = rig(() => json(200, { accessToken: SECOND }));
    const { reconnected, closed } = await connect(r.create);
    // The token runs out while the connection stands; the service now honours only the new one.
    r.clock.now = START + 11 * 60_000;
    r.server.accepted = new Set([SECOND]);
    r.server.drop();
    await vi.waitFor(() => expect(reconnected).toHaveBeenCalledTimes(1));
    expect(r.server.negotiations).toEqual([FIRST, SECOND]);
    expect(r.refreshes()).toBe(1);
    expect(r.client.getAccessToken()).toBe(SECOND);
    expect(closed).not.toHaveBeenCalled();
  });

  it('a negotiation refused with 401 refreshes and negotiates once more within the same attempt', async () => {
    const r = rig(() => json(200, { accessToken: SECOND }));
    const { reconnected } = await connect(r.create);
    // Still valid by its own claims, but the service no longer honours it (revoked, or another clock).
    r.server.accepted = new Set([SECOND]);
    r.server.drop();
    await vi.waitFor(() => expect(reconnected).toHaveBeenCalledTimes(1));
    expect(r.server.negotiations).toEqual([FIRST, FIRST, SECOND]);
    expect(r.refreshes()).toBe(1);
  });

  it('shares the refresh that a request has in flight', async () => {
    const gate = deferred<Response>();
    const r = rig(() => gate.promise);
    const { reconnected } = await connect(r.create);
    r.clock.now = START + 11 * 60_000;
    r.server.accepted = new Set([SECOND]);
    const request = r.client.request('/api/vms');
    await vi.waitFor(() => expect(r.refreshes()).toBe(1));
    r.server.drop();
    // The reconnection waits for the same refresh rather than sending its own.
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(r.server.negotiations).toEqual([FIRST]);
    gate.resolve(json(200, { accessToken: SECOND }));
    expect((await request).status).toBe(200);
    await vi.waitFor(() => expect(reconnected).toHaveBeenCalledTimes(1));
    expect(r.server.negotiations).toEqual([FIRST, SECOND]);
    expect(r.refreshes()).toBe(1);
  });

  it('a refused refresh leaves the negotiation refused, without a second try', async () => {
    const r = rig(() => json(401, {}));
    const connection = await r.create();
    r.server.accepted = new Set();
    await expect(connection.start()).rejects.toThrow();
    expect(r.server.negotiations).toEqual([FIRST]);
    expect(r.refreshes()).toBe(1);
    expect(r.client.getAccessToken()).toBeNull();
  });
});

describe('the hub token source', () => {
  const end = START + 10 * 60_000;
  it.each([
    ['well before its end is presented as it is', end - EXPIRY_MARGIN_MS - 1, false],
    ['within the margin before its end is refreshed first', end - EXPIRY_MARGIN_MS, true],
    ['past its end is refreshed first', end + 1, true],
  ])('a token %s', async (_name, now, refreshed) => {
    const client = {
      token: FIRST as string | null,
      getAccessToken: () => client.token,
      refreshAccessToken: vi.fn(async () => {
        client.token = SECOND;
        return true;
      }),
    };
    const tokens = createHubTokenSource(client, () => now);
    expect(await tokens.token()).toBe(refreshed ? SECOND : FIRST);
    expect(client.refreshAccessToken).toHaveBeenCalledTimes(refreshed ? 1 : 0);
  });

  it.each([
    ['a token without an expiry claim is used as it is', 'opaque', 'opaque', 0],
    ['no token gives the empty text without a refresh', null, '', 0],
  ])('%s', async (_name, token, expected, refreshes) => {
    const refreshAccessToken = vi.fn(async () => true);
    const tokens = createHubTokenSource({ getAccessToken: () => token, refreshAccessToken }, () => START);
    expect(await tokens.token()).toBe(expected);
    expect(refreshAccessToken).toHaveBeenCalledTimes(refreshes);
  });

  it('a refresh that cannot reach the service leaves the old token for the negotiation to report', async () => {
    const tokens = createHubTokenSource(
      { getAccessToken: () => FIRST, refreshAccessToken: () => Promise.reject(new TypeError('offline')) },
      () => START + 11 * 60_000,
    );
    expect(await tokens.token()).toBe(FIRST);
    expect(await tokens.renewAfterRefusal(FIRST)).toBeNull();
  });

  it('reads the end from the exp claim', () => {
    expect(tokenExpiresAt(FIRST)).toBe(START + 10 * 60_000);
    expect(tokenExpiresAt('not.a.token')).toBeNull();
  });
});
