import { describe, expect, it } from 'vitest';
import { createApiClient } from '../../core/api-client';
import { ApiError } from '../../core/api-error';
import { json, routedFetch, type Route } from '../../core/testing/fake-fetch';
import {
  AUDIT_FAILED,
  CERTIFICATES_FAILED,
  DELETE_FAILED,
  DISCONNECT_FAILED,
  deleteMachine,
  disconnectMachine,
  fetchCertificates,
  fetchPresence,
  fetchRecentActivity,
  fetchUninstallPassword,
  generateEnrollmentToken,
  ISSUE_FAILED,
  issueCertificate,
  PASSWORD_LOAD_FAILED,
  PASSWORD_UPDATE_FAILED,
  PRESENCE_FAILED,
  revokeCertificate,
  REVOKE_FAILED,
  setUninstallPassword,
  TOKEN_FAILED,
} from './api';

function client(routes: Record<string, Route | Route[]>) {
  const fake = routedFetch(routes);
  return { client: createApiClient({ origin: 'http://service', fetch: fake.fetch }), ...fake };
}

const empty = () => new Response(null, { status: 204 });

describe('machine calls send the right request', () => {
  it('disconnect and delete address the machine, with its id escaped', async () => {
    const { client: c, calls } = client({ 'POST /api/vms/a%2Fb/disconnect': empty, 'DELETE /api/vms/a%2Fb': empty });
    await disconnectMachine('a/b', c);
    await deleteMachine('a/b', c);
    expect(calls.map((call) => `${call.method} ${call.path}`)).toEqual([
      'POST /api/vms/a%2Fb/disconnect',
      'DELETE /api/vms/a%2Fb',
    ]);
  });

  it.each([
    ['a password', { uninstallPassword: 'secret-1' }, 'secret-1'],
    ['null', { uninstallPassword: null }, null],
    ['an empty text', { uninstallPassword: '' }, null],
  ])('reading the uninstall password: %s', async (_name, body, expected) => {
    const { client: c } = client({ 'GET /api/vms/vm-1/uninstall-password': () => json(200, body) });
    expect(await fetchUninstallPassword('vm-1', c)).toBe(expected);
  });

  it.each([
    ['sets a password', 'abcdef', { password: 'abcdef' }],
    ['clears with null', null, { password: null }],
  ])('%s', async (_name, password, body) => {
    const { client: c, calls } = client({ 'PUT /api/vms/vm-1/uninstall-password': empty });
    await setUninstallPassword('vm-1', password, c);
    expect(calls[0]?.body).toEqual(body);
  });

  it.each([
    [
      'with expiry',
      { token: 'tok', expiresUtc: '2026-12-15T09:00:00Z' },
      { token: 'tok', expiresUtc: '2026-12-15T09:00:00Z' },
    ],
    ['without expiry', { token: 'tok' }, { token: 'tok', expiresUtc: null }],
  ])('enrolment token %s', async (_name, body, expected) => {
    const { client: c } = client({ 'POST /api/vms/vm-1/enrollment-tokens': () => json(200, body) });
    expect(await generateEnrollmentToken('vm-1', c)).toEqual(expected);
  });

  it('an answer without a token is a failure, not an empty token', async () => {
    const { client: c } = client({ 'POST /api/vms/vm-1/enrollment-tokens': () => json(200, {}) });
    await expect(generateEnrollmentToken('vm-1', c)).rejects.toThrow(TOKEN_FAILED);
  });

  it.each([
    ['a plain list', [{ id: 'c1', thumbprint: 'AB', status: 'Active', issuedUtc: 'x', expiresUtc: 'y' }]],
    [
      'a list under items',
      { items: [{ id: 'c1', thumbprint: 'AB', status: 'Active', issuedUtc: 'x', expiresUtc: 'y' }] },
    ],
  ])('certificates from %s', async (_name, body) => {
    const { client: c } = client({ 'GET /api/vms/vm-1/certificates': () => json(200, body) });
    expect(await fetchCertificates('vm-1', c)).toEqual([
      { id: 'c1', thumbprint: 'AB', status: 'Active', issuedUtc: 'x', expiresUtc: 'y' },
    ]);
  });

  it('issue hands back the file and its password; revoke addresses the certificate', async () => {
    const { client: c, calls } = client({
      'POST /api/vms/vm-1/certificates': () => json(200, { pfxBase64: 'MIIB', exportPassword: 'pw' }),
      'POST /api/vms/certificates/c%201/revoke': empty,
    });
    expect(await issueCertificate('vm-1', c)).toEqual({ pfxBase64: 'MIIB', exportPassword: 'pw' });
    await revokeCertificate('c 1', c);
    expect(calls[1]?.path).toBe('/api/vms/certificates/c%201/revoke');
  });

  it('presence and recent activity read their members', async () => {
    const { client: c, calls } = client({
      'GET /api/vms/vm-1/presence': () =>
        json(200, { notificationState: 'LiveMonitoringActive', activeViewerCount: 2 }),
      'GET /api/audit-events': () =>
        json(200, {
          items: [{ id: 'e1', eventType: 'Login', result: 'Failure', sourceAddress: '10.0.0.1', utcTimestamp: 't' }],
        }),
    });
    expect(await fetchPresence('vm-1', c)).toEqual({ notificationState: 'LiveMonitoringActive', activeViewerCount: 2 });
    expect(await fetchRecentActivity('vm-1', c)).toEqual([
      { id: 'e1', eventType: 'Login', result: 'Failure', sourceAddress: '10.0.0.1', utcTimestamp: 't' },
    ]);
    const query = new URL(calls[1]?.url ?? '').searchParams;
    expect(query.get('virtualMachineId')).toBe('vm-1');
    expect(query.get('pageSize')).toBe('10');
  });
});

describe('machine calls fail with the service text or their own', () => {
  const cases: [string, string, string, (c: ReturnType<typeof createApiClient>) => Promise<unknown>][] = [
    ['disconnect', 'POST /api/vms/vm-1/disconnect', DISCONNECT_FAILED, (c) => disconnectMachine('vm-1', c)],
    ['delete', 'DELETE /api/vms/vm-1', DELETE_FAILED, (c) => deleteMachine('vm-1', c)],
    [
      'password read',
      'GET /api/vms/vm-1/uninstall-password',
      PASSWORD_LOAD_FAILED,
      (c) => fetchUninstallPassword('vm-1', c),
    ],
    [
      'password update',
      'PUT /api/vms/vm-1/uninstall-password',
      PASSWORD_UPDATE_FAILED,
      (c) => setUninstallPassword('vm-1', 'abcdef', c),
    ],
    ['token', 'POST /api/vms/vm-1/enrollment-tokens', TOKEN_FAILED, (c) => generateEnrollmentToken('vm-1', c)],
    ['certificates', 'GET /api/vms/vm-1/certificates', CERTIFICATES_FAILED, (c) => fetchCertificates('vm-1', c)],
    ['issue', 'POST /api/vms/vm-1/certificates', ISSUE_FAILED, (c) => issueCertificate('vm-1', c)],
    ['revoke', 'POST /api/vms/certificates/c1/revoke', REVOKE_FAILED, (c) => revokeCertificate('c1', c)],
    ['presence', 'GET /api/vms/vm-1/presence', PRESENCE_FAILED, (c) => fetchPresence('vm-1', c)],
    ['activity', 'GET /api/audit-events', AUDIT_FAILED, (c) => fetchRecentActivity('vm-1', c)],
  ];

  it.each(cases)('%s: the service message and the status travel', async (_name, route, _text, call) => {
    const { client: c } = client({ [route]: () => json(409, { message: 'An employee account is attached.' }) });
    const error = await call(c).catch((e: unknown) => e);
    expect(error).toBeInstanceOf(ApiError);
    expect((error as ApiError).message).toBe('An employee account is attached.');
    expect((error as ApiError).status).toBe(409);
  });

  it.each(cases)('%s: without a message, its own text', async (_name, route, text, call) => {
    const { client: c } = client({ [route]: () => new Response('oops', { status: 500 }) });
    await expect(call(c)).rejects.toThrow(text);
  });

  it.each(cases)('%s: the network failing gives its own text', async (_name, route, text, call) => {
    const { client: c } = client({
      [route]: () => {
        throw new TypeError('Failed to fetch');
      },
    });
    await expect(call(c)).rejects.toThrow(text);
  });
});
