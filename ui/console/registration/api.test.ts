import { describe, expect, it } from 'vitest';
import { createApiClient } from '../../core/api-client';
import { json, routedFetch, type Route } from '../../core/testing/fake-fetch';
import { REGISTER_FAILED, registerMachine } from './api';
import { INITIAL_VALUES } from './rules';

function client(route: Route) {
  const fake = routedFetch({ 'POST /api/vms': route });
  return { client: createApiClient({ origin: 'http://service', fetch: fake.fetch }), ...fake };
}

const values = {
  ...INITIAL_VALUES,
  employeeName: 'Ada',
  email: 'ada@example.com',
  name: 'ENG-1',
  tailscaleAddress: '100.64.0.1',
};

describe('registering a machine', () => {
  it('posts the record as JSON', async () => {
    const { client: c, calls } = client(() => json(201, { id: 'new' }));
    await registerMachine(values, c);
    expect(calls[0]?.headers.get('Content-Type')).toBe('application/json');
    expect(calls[0]?.body).toMatchObject({ name: 'ENG-1', tailscaleAddress: '100.64.0.1', displays: [] });
  });

  it.each([
    [
      'the service message',
      () => json(409, { message: 'A machine with that name already exists.' }),
      'A machine with that name already exists.',
    ],
    ['its own text without one', () => new Response('', { status: 500 }), REGISTER_FAILED],
    [
      'its own text when the network fails',
      () => {
        throw new TypeError('Failed to fetch');
      },
      REGISTER_FAILED,
    ],
  ])('a refusal raises %s', async (_name, route, text) => {
    const { client: c } = client(route);
    await expect(registerMachine(values, c)).rejects.toThrow(text);
  });
});
