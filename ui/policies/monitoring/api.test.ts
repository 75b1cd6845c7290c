import { describe, expect, it } from 'vitest';
import { createApiClient } from '../../core/api-client';
import { failureOf } from '../../core/testing/api-failure';
import { json, routedFetch, type Route } from '../../core/testing/fake-fetch';
import {
  GLOBAL_LOAD_FAILED,
  GLOBAL_SAVE_FAILED,
  MACHINE_LOAD_FAILED,
  MACHINE_SAVE_FAILED,
  fetchGlobalPolicy,
  fetchMachinePolicy,
  saveGlobalPolicy,
  saveMachinePolicy,
} from './api';
import { policyRecord, togglesWith } from './policy-fixtures';

type Client = ReturnType<typeof createApiClient>;

function service(routes: Record<string, Route | Route[]>) {
  const fake = routedFetch(routes);
  return { client: createApiClient({ origin: 'http://service', fetch: fake.fetch }), ...fake };
}

const TOGGLES = togglesWith('audio', 'antiTamper');
const CALLS = [
  ['the global policy', 'GET /api/monitoring-policies/global', GLOBAL_LOAD_FAILED, (c: Client) => fetchGlobalPolicy(c)],
  [
    'saving the global policy',
    'PUT /api/monitoring-policies/global',
    GLOBAL_SAVE_FAILED,
    (c: Client) => saveGlobalPolicy(c, TOGGLES),
  ],
  [
    "a machine's policy",
    'GET /api/monitoring-policies/vm/vm%201/effective',
    MACHINE_LOAD_FAILED,
    (c: Client) => fetchMachinePolicy(c, 'vm 1'),
  ],
  [
    "saving a machine's policy",
    'PUT /api/monitoring-policies/vm/vm%201',
    MACHINE_SAVE_FAILED,
    (c: Client) => saveMachinePolicy(c, 'vm 1', TOGGLES, 3),
  ],
] as const;

describe('every call raises its own text when the service gives none, else the service’s', () => {
  it.each(CALLS)('%s', async (_name, key, text, call) => {
    const silent = service({ [key]: () => new Response('oops', { status: 500 }) });
    expect((await failureOf(call(silent.client))).message).toBe(text);
    const stale = service({ [key]: () => json(409, { message: 'Changed by someone else.' }) });
    const refused = await failureOf(call(stale.client));
    expect(refused.message).toBe('Changed by someone else.');
    expect(refused.status).toBe(409);
  });

  it.each(CALLS)('%s: an answer of the wrong shape is a failure', async (_name, key, text, call) => {
    for (const body of [
      { ...policyRecord(), version: '1' },
      { ...policyRecord(), version: -1 },
      { ...policyRecord(), toggles: { ...TOGGLES, audio: 'yes' } },
      { ...policyRecord(), toggles: { audio: true } },
      [],
    ]) {
      const odd = service({ [key]: () => json(200, body) });
      expect((await failureOf(call(odd.client))).message).toBe(text);
    }
  });
});

describe('what the calls send and read', () => {
  it('a machine save sends every switch and the loaded version, and reads the machine’s own record', async () => {
    const answer = policyRecord({
      toggles: TOGGLES,
      version: 4,
      updatedUtc: '2026-12-16T09:00:00Z',
      virtualMachineId: 'vm 1',
    });
    const fake = service({ 'PUT /api/monitoring-policies/vm/vm%201': () => json(200, answer) });
    expect(await saveMachinePolicy(fake.client, 'vm 1', TOGGLES, 3)).toEqual(answer);
    expect(fake.calls[0]?.body).toEqual({ ...TOGGLES, version: 3 });
  });

  it('the global save sends the switches alone', async () => {
    const fake = service({ 'PUT /api/monitoring-policies/global': () => json(200, policyRecord({ version: 1 })) });
    await saveGlobalPolicy(fake.client, TOGGLES);
    expect(fake.calls[0]?.body).toEqual(TOGGLES);
  });

  it('a global record reads without a machine or a time', async () => {
    const fake = service({
      'GET /api/monitoring-policies/global': () => json(200, { toggles: TOGGLES, version: 0, updatedUtc: null }),
    });
    expect(await fetchGlobalPolicy(fake.client)).toEqual({
      toggles: TOGGLES,
      version: 0,
      updatedUtc: null,
      virtualMachineId: null,
    });
  });
});
