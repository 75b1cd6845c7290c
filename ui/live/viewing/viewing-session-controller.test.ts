import { describe, expect, it, vi } from 'vitest';
import { CLIENT_HEADER, createApiClient } from '../../core/api-client';
import { json, routedFetch, status, type Route } from '../../core/testing/fake-fetch';
import { settle } from '../../core/testing/settle';
import { TICKET_FAILED, viewingCalls } from './viewing-calls';
import { createViewingSessionController } from './viewing-session-controller';
import type { ControllerState } from './viewing-types';

const ORIGIN = 'http://service';
const TICKET = 'POST /api/vms/vm-1/stream-ticket';
const STOP = (id: string) => `POST /api/viewing-sessions/${id}/stop`;
const EVENTS = (id: string) => `POST /api/viewing-sessions/${id}/events`;

const ticketFor =
  (id: string): Route =>
  () =>
    json(200, { viewingSessionId: id, token: `token-${id}` });
const noContent: Route = () => new Response(null, { status: 204 });

function setUp(routes: Record<string, Route | Route[]>, vmId: string | null = 'vm-1') {
  const api = routedFetch(routes);
  const keepAlive = routedFetch({ [STOP('s1')]: noContent, [STOP('s2')]: noContent });
  const client = createApiClient({ origin: ORIGIN, fetch: api.fetch });
  client.setAccessToken('access-1');
  const controller = createViewingSessionController(
    viewingCalls(client, { fetch: keepAlive.fetch, warn: vi.fn() }),
    vmId,
  );
  const states: ControllerState[] = [];
  controller.subscribe(() => states.push(controller.getSnapshot().state));
  return { controller, api, keepAlive, states };
}

/** A route that answers only when the test says so. */
function heldRoute() {
  const waiting: Array<(response: Response) => void> = [];
  const route: Route = () => new Promise<Response>((resolve) => waiting.push(resolve));
  return { route, answer: (index: number, response: Response) => waiting[index]?.(response) };
}

describe('viewing session controller', () => {
  it.each([
    ['a granted ticket', ticketFor('s1'), 'authorized', null],
    ['a refusal with the service text', status(403, { message: 'Viewing disabled.' }), 'denied', 'Viewing disabled.'],
    ['a refusal without text', status(403), 'denied', TICKET_FAILED],
  ] as const)('%s: requesting, then %s', async (_name, route, finalState, error) => {
    const { controller, states } = setUp({ [TICKET]: route });
    await controller.requestTicket();
    expect(states).toEqual(['requesting', finalState]);
    expect(controller.getSnapshot().error).toBe(error);
  });

  it('a refused request keeps the last ticket, and a new request clears the error', async () => {
    const held = heldRoute();
    const { controller } = setUp({
      [TICKET]: [ticketFor('s1'), status(403, { message: 'No longer allowed.' }), held.route],
    });
    await controller.requestTicket();
    const granted = controller.getSnapshot().ticket;
    await controller.requestTicket('display-2');
    expect(controller.getSnapshot()).toEqual({ state: 'denied', ticket: granted, error: 'No longer allowed.' });
    const third = controller.requestTicket();
    await settle();
    expect(controller.getSnapshot()).toEqual({ state: 'requesting', ticket: granted, error: null });
    held.answer(0, json(200, { viewingSessionId: 's2', token: 't2' }));
    await third;
    expect(controller.getSnapshot().ticket?.viewingSessionId).toBe('s2');
  });

  it.each([null, ''])('without a workstation id (%o) nothing is requested', async (vmId) => {
    const { controller, api, states } = setUp({}, vmId);
    await controller.requestTicket();
    expect(api.calls).toEqual([]);
    expect(states).toEqual([]);
    expect(controller.getSnapshot().state).toBe('idle');
  });

  it('an older answer arriving after a newer request does not overwrite it', async () => {
    const held = heldRoute();
    const { controller, api } = setUp({ [TICKET]: held.route, [STOP('s2')]: noContent });
    const first = controller.requestTicket();
    const second = controller.requestTicket('display-2');
    await settle();
    held.answer(1, json(200, { viewingSessionId: 's2', token: 't2' }));
    await second;
    held.answer(0, json(200, { viewingSessionId: 's1', token: 't1' }));
    await first;
    expect(controller.getSnapshot()).toMatchObject({ state: 'authorized', ticket: { viewingSessionId: 's2' } });
    // The remembered session is the newer one too.
    await controller.stop('Explicit');
    expect(api.calls.filter((call) => call.path.endsWith('/stop')).map((call) => call.path)).toEqual([
      '/api/viewing-sessions/s2/stop',
    ]);
  });

  it('an older refusal arriving after a newer grant does not deny it', async () => {
    const held = heldRoute();
    const { controller } = setUp({ [TICKET]: held.route });
    const first = controller.requestTicket();
    const second = controller.requestTicket();
    await settle();
    held.answer(1, json(200, { viewingSessionId: 's2', token: 't2' }));
    await second;
    held.answer(0, json(403, { message: 'late refusal' }));
    await first;
    expect(controller.getSnapshot()).toMatchObject({ state: 'authorized', error: null });
  });

  it('stop makes one call with the reason; a second stop makes none', async () => {
    const { controller, api } = setUp({ [TICKET]: ticketFor('s1'), [STOP('s1')]: noContent });
    await controller.requestTicket();
    await controller.stop('Explicit');
    await controller.stop('Explicit');
    const stops = api.calls.filter((call) => call.path.endsWith('/stop'));
    expect(stops.map((call) => call.body)).toEqual([{ reason: 'Explicit' }]);
  });

  it('a failed stop is ignored and the session stays forgotten', async () => {
    const { controller, api } = setUp({ [TICKET]: ticketFor('s1'), [STOP('s1')]: status(500) });
    await controller.requestTicket();
    await expect(controller.stop('Explicit')).resolves.toBeUndefined();
    await controller.stop('Explicit');
    expect(api.count(STOP('s1'))).toBe(1);
  });

  it('stop without a ticket makes no call', async () => {
    const { controller, api } = setUp({});
    await controller.stop('Closed');
    controller.stopOnUnload('Closed');
    expect(api.calls).toEqual([]);
  });

  it('stopOnUnload sends one keep-alive with the bearer and no client header, then nothing more', async () => {
    const { controller, api, keepAlive } = setUp({ [TICKET]: ticketFor('s1') });
    await controller.requestTicket();
    controller.stopOnUnload('Closed');
    controller.stopOnUnload('Closed');
    await controller.stop('Explicit');
    expect(keepAlive.calls).toHaveLength(1);
    const [sent] = keepAlive.calls;
    expect(sent?.headers.get('Authorization')).toBe('Bearer access-1');
    expect(sent?.headers.has(CLIENT_HEADER)).toBe(false);
    expect(sent?.body).toEqual({ reason: 'Closed' });
    expect(api.count(STOP('s1'))).toBe(0);
  });

  it('logEvent sends only while a session is remembered, without waiting', async () => {
    const held = heldRoute();
    const { controller, api } = setUp({
      [TICKET]: ticketFor('s1'),
      [EVENTS('s1')]: held.route,
      [STOP('s1')]: noContent,
    });
    controller.logEvent('FullScreenEntered');
    await settle();
    expect(api.count(EVENTS('s1'))).toBe(0);

    await controller.requestTicket();
    expect(controller.logEvent('ConnectionLost', { reason: 'manual reconnect' })).toBeUndefined();
    await settle();
    expect(api.calls.filter((call) => call.path.endsWith('/events')).map((call) => call.body)).toEqual([
      { eventType: 'ConnectionLost', metadata: { reason: 'manual reconnect' } },
    ]);

    await controller.stop('Explicit');
    controller.logEvent('FullScreenExited');
    await settle();
    expect(api.count(EVENTS('s1'))).toBe(1);
    held.answer(0, new Response(null, { status: 204 }));
  });

  it('a new ticket replaces the remembered session', async () => {
    const { controller, api } = setUp({ [TICKET]: [ticketFor('s1'), ticketFor('s2')], [STOP('s2')]: noContent });
    await controller.requestTicket();
    await controller.requestTicket();
    await controller.stop('Explicit');
    expect(api.count(STOP('s1'))).toBe(0);
    expect(api.count(STOP('s2'))).toBe(1);
  });
});
