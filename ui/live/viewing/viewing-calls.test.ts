import { describe, expect, it, vi } from 'vitest';
import { CLIENT_HEADER, createApiClient } from '../../core/api-client';
import { ApiError } from '../../core/api-error';
import { json, routedFetch, status, type Route } from '../../core/testing/fake-fetch';
import { EVENT_FAILED, QUALITY_FAILED, STOP_FAILED, TICKET_FAILED, viewingCalls } from './viewing-calls';
import type { StreamTicket } from './viewing-types';

const ORIGIN = 'http://service';
const TICKET_PATH = 'POST /api/vms/vm%2F1/stream-ticket';
const STOP_PATH = 'POST /api/viewing-sessions/s%201/stop';
const EVENTS_PATH = 'POST /api/viewing-sessions/s%201/events';
const QUALITY_PATH = 'POST /api/viewing-sessions/s%201/quality';

const noContent: Route = () => new Response(null, { status: 204 });

function setUp(routes: Record<string, Route | Route[]>, token: string | null = 'access-1') {
  const api = routedFetch(routes);
  const keepAlive = routedFetch({ [STOP_PATH]: noContent });
  const warn = vi.fn();
  const client = createApiClient({ origin: ORIGIN, fetch: api.fetch });
  client.setAccessToken(token);
  return { calls: viewingCalls(client, { fetch: keepAlive.fetch, warn }), api, keepAlive, warn };
}

const fullTicket = {
  viewingSessionId: 's 1',
  token: 'ticket-token',
  iceServers: [{ urls: 'turn:relay.example' }],
  audioPermitted: true,
  remoteControlPermitted: true,
  twoWayChat: false,
  microphonePermitted: true,
  appliedQuality: { profile: 'Balanced', maxWidth: 1600, maxHeight: 900, targetFps: 24 },
};

async function failure(promise: Promise<unknown>): Promise<ApiError> {
  const error: unknown = await promise.then(
    () => null,
    (raised: unknown) => raised,
  );
  expect(error).toBeInstanceOf(ApiError);
  return error as ApiError;
}

describe('viewing session calls', () => {
  it('the ticket call sends the display and quality and reads the whole ticket', async () => {
    const { calls, api } = setUp({ [TICKET_PATH]: () => json(200, { ...fullTicket, unknown: 1 }) });
    const ticket = await calls.requestTicket('vm/1', 'display-2', 'High');
    expect(api.calls[0]?.body).toEqual({ displayId: 'display-2', qualityMode: 'High' });
    const expected: StreamTicket = {
      ...fullTicket,
      appliedQuality: { ...fullTicket.appliedQuality, profile: 'Balanced' },
    };
    expect(ticket).toEqual(expected);
  });

  it('a ticket asked without display or quality sends both as null; missing flags read as false', async () => {
    const { calls, api } = setUp({ [TICKET_PATH]: () => json(200, { viewingSessionId: 's 1', token: 't' }) });
    const ticket = await calls.requestTicket('vm/1', null, null);
    expect(api.calls[0]?.body).toEqual({ displayId: null, qualityMode: null });
    expect(ticket).toEqual({
      viewingSessionId: 's 1',
      token: 't',
      audioPermitted: false,
      remoteControlPermitted: false,
      twoWayChat: false,
      microphonePermitted: false,
    });
  });

  it("a tile's ticket says so, still without display or quality", async () => {
    const { calls, api } = setUp({ [TICKET_PATH]: () => json(200, fullTicket) });
    await calls.requestTicket('vm/1', null, null, 'tile');
    expect(api.calls[0]?.body).toEqual({ displayId: null, qualityMode: null, purpose: 'tile' });
  });

  it.each([
    [
      'a refusal with the service text',
      status(403, { message: 'Viewing is disabled for this VM.' }),
      'Viewing is disabled for this VM.',
    ],
    ['a refusal without text', status(403), TICKET_FAILED],
    ['a ticket without a session id', () => json(200, { token: 't' }), TICKET_FAILED],
    ['a ticket without a token', () => json(200, { viewingSessionId: 's' }), TICKET_FAILED],
    ['a ticket with an empty token', () => json(200, { viewingSessionId: 's', token: '' }), TICKET_FAILED],
    ['a body that is not an object', () => json(200, ['s', 't']), TICKET_FAILED],
  ] as const)('ticket: %s fails with its text', async (_name, route, text) => {
    const { calls } = setUp({ [TICKET_PATH]: route });
    expect((await failure(calls.requestTicket('vm/1', null, null))).message).toBe(text);
  });

  it('a lost connection fails each call with its fixed text', async () => {
    const dead: Route = () => {
      throw new TypeError('Failed to fetch');
    };
    const { calls } = setUp({ [TICKET_PATH]: dead, [STOP_PATH]: dead, [QUALITY_PATH]: dead });
    const texts = [
      (await failure(calls.requestTicket('vm/1', null, null))).message,
      (await failure(calls.stop('s 1', 'Explicit'))).message,
      (await failure(calls.changeQuality('s 1', 'Low'))).message,
    ];
    expect(texts).toEqual([TICKET_FAILED, STOP_FAILED, QUALITY_FAILED]);
  });

  it.each([
    ['Explicit', 'Explicit'],
    ['no reason', null],
  ] as const)('stop with %s sends it; 204 counts as success', async (_name, reason) => {
    const { calls, api } = setUp({ [STOP_PATH]: noContent });
    await calls.stop('s 1', reason);
    expect(api.calls.map((call) => call.body)).toEqual([{ reason }]);
  });

  it.each([
    ['the service text', status(409, { message: 'Session already ended.' }), 'Session already ended.'],
    ['no text', status(500), STOP_FAILED],
  ] as const)('a refused stop fails with %s', async (_name, route, text) => {
    const { calls } = setUp({ [STOP_PATH]: route });
    expect((await failure(calls.stop('s 1', 'Closed'))).message).toBe(text);
  });

  it('quality: sends the mode and reads the applied quality', async () => {
    const applied = { profile: 'Native', maxWidth: 0, maxHeight: 0, targetFps: 30 };
    const { calls, api } = setUp({ [QUALITY_PATH]: () => json(200, applied) });
    expect(await calls.changeQuality('s 1', 'Native')).toEqual(applied);
    expect(api.calls[0]?.body).toEqual({ qualityMode: 'Native' });
  });

  it.each([
    ['the service text', status(400, { message: 'Unknown quality.' }), 'Unknown quality.'],
    ['an answer without a known profile', () => json(200, { profile: 'Ultra', maxWidth: 1 }), QUALITY_FAILED],
  ] as const)('quality fails with %s', async (_name, route, text) => {
    const { calls } = setUp({ [QUALITY_PATH]: route });
    expect((await failure(calls.changeQuality('s 1', 'High'))).message).toBe(text);
  });

  it('an event is sent with its metadata', async () => {
    const { calls, api, warn } = setUp({ [EVENTS_PATH]: noContent });
    await calls.logEvent('s 1', 'DisplayChanged', { displayId: 'd2', displayIndex: 1, friendlyName: 'Right' });
    await calls.logEvent('s 1', 'FullScreenEntered', null);
    expect(api.calls.map((call) => call.body)).toEqual([
      { eventType: 'DisplayChanged', metadata: { displayId: 'd2', displayIndex: 1, friendlyName: 'Right' } },
      { eventType: 'FullScreenEntered', metadata: null },
    ]);
    expect(warn).not.toHaveBeenCalled();
  });

  it.each([
    ['a refusal', status(403, { message: 'Forbidden.' }), 'Forbidden.'],
    ['a lost connection', () => Promise.reject(new TypeError('Failed to fetch')), EVENT_FAILED],
  ] as const)('a failed event (%s) completes and leaves only a warning', async (_name, route, text) => {
    const { calls, warn } = setUp({ [EVENTS_PATH]: route });
    await expect(calls.logEvent('s 1', 'ConnectionLost', { reason: 'manual reconnect' })).resolves.toBeUndefined();
    expect(warn.mock.calls).toEqual([['Failed to log viewing session event', 'ConnectionLost', text]]);
  });

  it.each([
    ['with a token and a reason', 'access-1', 'Explicit', 'Bearer access-1', 'Explicit'],
    ['with a token and no reason', 'access-1', undefined, 'Bearer access-1', 'Closed'],
    ['without a token', null, 'TileClosed', null, 'TileClosed'],
  ] as const)('the keep-alive stop %s', (_name, token, reason, authorization, sentReason) => {
    const { calls, api, keepAlive } = setUp({}, token);
    calls.stopKeepAlive('s 1', reason);
    expect(api.calls).toEqual([]);
    expect(keepAlive.calls).toHaveLength(1);
    const [sent] = keepAlive.calls;
    expect(sent?.url).toBe(`${ORIGIN}/api/viewing-sessions/s%201/stop`);
    expect(sent?.init).toMatchObject({ method: 'POST', keepalive: true });
    expect(sent?.headers.get('Content-Type')).toBe('application/json');
    expect(sent?.headers.get('Authorization')).toBe(authorization);
    expect(sent?.headers.has(CLIENT_HEADER)).toBe(false);
    expect(sent?.body).toEqual({ reason: sentReason });
  });

  it.each([
    ['rejects', () => Promise.reject(new TypeError('Failed to fetch'))],
    [
      'throws at once',
      () => {
        throw new TypeError('keepalive body too large');
      },
    ],
  ])('a keep-alive stop whose fetch %s is swallowed and not retried', async (_name, failing) => {
    const client = createApiClient({ origin: ORIGIN, fetch: vi.fn() });
    const fetch = vi.fn(failing);
    const calls = viewingCalls(client, { fetch });
    expect(() => calls.stopKeepAlive('s 1')).not.toThrow();
    await Promise.resolve();
    expect(fetch).toHaveBeenCalledTimes(1);
  });
});
