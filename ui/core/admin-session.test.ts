import { beforeEach, describe, expect, it, vi } from 'vitest';
import { createApiClient, CLIENT_HEADER, type ApiClient } from './api-client';
import { ApiError } from './api-error';
import {
  addressWithoutSso,
  createAdminSession,
  handleSsoReturn,
  INVALID_CREDENTIALS,
  readSsoResult,
  sessionExpired,
  SSO_DID_NOT_COMPLETE,
  SSO_SESSION_FAILED,
  SSO_START_FAILED,
  TOO_MANY_ATTEMPTS,
  type AdminSession,
} from './admin-session';
import { guardStore, hasHadSession, markHadSession, type GuardedStore, type KeyValueStore } from './storage';
import { createEmployeeSession, EMPLOYEE_TOKEN_KEY } from '../portal/employee-session/employee-session';
import { ok, routedFetch, status, type Route } from './testing/fake-fetch';

const ORIGIN = 'http://service.test';

function memoryStore(): { store: GuardedStore; map: Map<string, string> } {
  const map = new Map<string, string>();
  const raw: KeyValueStore = {
    getItem: (k) => map.get(k) ?? null,
    setItem: (k, v) => void map.set(k, v),
    removeItem: (k) => void map.delete(k),
  };
  return { store: guardStore(() => raw), map };
}

function tokenFor(payload: object): string {
  const piece = btoa(JSON.stringify(payload)).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  return `h.${piece}.s`;
}

interface Rig {
  session: AdminSession;
  client: ApiClient;
  prefs: ReturnType<typeof memoryStore>;
  sessionStore: ReturnType<typeof memoryStore>;
  calls: ReturnType<typeof routedFetch>['calls'];
  count: (key: string) => number;
}

function rig(routes: Record<string, Route | Route[]>): Rig {
  const { fetch, calls, count } = routedFetch(routes);
  const client = createApiClient({ origin: ORIGIN, fetch });
  const prefs = memoryStore();
  const sessionStore = memoryStore();
  const employee = createEmployeeSession({ origin: ORIGIN, fetch, store: sessionStore.store });
  const session = createAdminSession({ client, fetch, preferences: prefs.store, employee });
  return { session, client, prefs, sessionStore, calls, count };
}

const raw =
  (code: number, text: string): Route =>
  () =>
    new Response(text, { status: code });
const offline: Route = () => {
  throw new TypeError('Failed to fetch');
};

beforeEach(() => sessionExpired.clear());

describe('administrator sign-in', () => {
  it('sends email, password and a null code with the client header and credentials, never a bearer', async () => {
    const r = rig({ 'POST /api/auth/login': ok({ accessToken: 'tok' }) });
    r.client.setAccessToken('older');
    await r.session.signInAdministrator(' a@b.c', 'pw', null);
    const call = r.calls[0];
    expect(call?.body).toEqual({ email: ' a@b.c', password: 'pw', totpCode: null });
    expect(call?.headers.get('Content-Type')).toBe('application/json');
    expect(call?.headers.get(CLIENT_HEADER)).toBe('admin-web (web)');
    expect(call?.headers.has('Authorization')).toBe(false);
    expect(call?.init.credentials).toBe('include');
  });

  it.each([
    ['a code', '123456', '123456'],
    ['a recovery code as typed', 'ab12-cd34', 'ab12-cd34'],
    ['an empty code', '', null],
  ])('sends %s as totpCode', async (_name, code, sent) => {
    const r = rig({ 'POST /api/auth/login': ok({ accessToken: 'tok' }) });
    await r.session.signInAdministrator('a@b.c', 'pw', code);
    expect((r.calls[0]?.body as { totpCode: unknown }).totpCode).toBe(sent);
  });

  it('a code request stores nothing', async () => {
    const r = rig({ 'POST /api/auth/login': ok({ mfaRequired: true }) });
    expect(await r.session.signInAdministrator('a@b.c', 'pw', null)).toBe('mfa-required');
    expect(r.client.getAccessToken()).toBeNull();
    expect(hasHadSession(r.prefs.store)).toBe(false);
  });

  it('success stores the token, sets hadSession and clears the session-expired mark', async () => {
    const r = rig({ 'POST /api/auth/login': ok({ accessToken: 'tok', mfaRequired: false }) });
    sessionExpired.mark();
    expect(await r.session.signInAdministrator('a@b.c', 'pw', null)).toBe('signed-in');
    expect(r.client.getAccessToken()).toBe('tok');
    expect(r.prefs.map.get('varnelpro.hadSession')).toBe('1');
    expect(sessionExpired.getSnapshot()).toBe(false);
  });

  it.each([
    ['429 without a message', status(429), 429, TOO_MANY_ATTEMPTS, null],
    ['429 with the service message', status(429, { message: 'Slow down.' }), 429, 'Slow down.', null],
    ['401', status(401), 401, INVALID_CREDENTIALS, null],
    [
      '401 with message and code',
      status(401, { message: 'Locked out.', code: 'locked' }),
      401,
      'Locked out.',
      'locked',
    ],
    ['500 that is not JSON', raw(500, 'oops'), 500, INVALID_CREDENTIALS, null],
    ['2xx without a token', ok({}), 200, INVALID_CREDENTIALS, null],
  ])('%s raises an ApiError', async (_name, route, code, message, errorCode) => {
    const r = rig({ 'POST /api/auth/login': route });
    const error = await r.session.signInAdministrator('a@b.c', 'pw', null).catch((e: unknown) => e);
    expect(error).toBeInstanceOf(ApiError);
    expect(error).toMatchObject({ status: code, message, code: errorCode });
    expect(r.client.getAccessToken()).toBeNull();
    expect(hasHadSession(r.prefs.store)).toBe(false);
  });
});

describe('sign-in from the shared form', () => {
  const employeeOk = ok({ accessToken: 'emp-token', employee: { displayName: 'E' } });

  it.each([
    ['an administrator', ok({ accessToken: 't' }), 'admin'],
    ['an administrator who needs a code', ok({ mfaRequired: true }), 'mfa-required'],
  ])('%s never tries the employee sign-in', async (_name, admin, expected) => {
    const r = rig({ 'POST /api/auth/login': admin, 'POST /api/employee/auth/login': employeeOk });
    expect(await r.session.signInFromSharedForm('a@b.c', 'pw', null)).toBe(expected);
    expect(r.count('POST /api/employee/auth/login')).toBe(0);
  });

  it.each([
    ['429', status(429, { message: 'Wait.', code: 'rate' }), 429, 'Wait.', 'rate'],
    [
      '403 of a disabled administrator',
      status(403, { message: 'This administrator account is disabled.', code: 'account_disabled' }),
      403,
      'This administrator account is disabled.',
      'account_disabled',
    ],
    ['403 without a message', status(403), 403, INVALID_CREDENTIALS, null],
  ])('%s is raised unchanged and never falls through', async (_name, admin, code, message, errorCode) => {
    const r = rig({ 'POST /api/auth/login': admin, 'POST /api/employee/auth/login': employeeOk });
    const error = await r.session.signInFromSharedForm('a@b.c', 'pw', null).catch((e: unknown) => e);
    expect(error).toMatchObject({ name: 'ApiError', status: code, message, code: errorCode });
    expect(r.count('POST /api/employee/auth/login')).toBe(0);
    expect(r.sessionStore.map.has(EMPLOYEE_TOKEN_KEY)).toBe(false);
  });

  it.each([
    ['401', status(401)],
    ['400 with a message', status(400, { message: 'Email and password are required.' })],
    ['500', status(500)],
    ['a transport failure', offline],
    ['a 2xx without a token', ok({})],
  ])('after %s an employee signs in with the same email and password and no code', async (_name, admin) => {
    const r = rig({ 'POST /api/auth/login': admin, 'POST /api/employee/auth/login': employeeOk });
    expect(await r.session.signInFromSharedForm(' e@b.c ', 'secret', '123456')).toBe('employee');
    const call = r.calls.find((c) => c.path === '/api/employee/auth/login');
    expect(call?.body).toEqual({ email: ' e@b.c ', password: 'secret' });
    expect(r.sessionStore.map.get(EMPLOYEE_TOKEN_KEY)).toBe('emp-token');
    expect(r.client.getAccessToken()).toBeNull();
    expect(hasHadSession(r.prefs.store)).toBe(false);
  });

  it.each([
    ['no message', status(401), 401, 'Sign in failed.'],
    ['a service message', status(401, { message: 'Account disabled.' }), 401, 'Account disabled.'],
    ['429', status(429), 429, 'Too many attempts. Please wait a minute and try again.'],
  ])('when the employee sign-in fails too, its error (%s) is raised', async (_name, employee, code, message) => {
    const r = rig({ 'POST /api/auth/login': status(401), 'POST /api/employee/auth/login': employee });
    const error = await r.session.signInFromSharedForm('a@b.c', 'pw', null).catch((e: unknown) => e);
    expect(error).toMatchObject({ name: 'ApiError', status: code, message });
    expect(r.sessionStore.map.has(EMPLOYEE_TOKEN_KEY)).toBe(false);
  });
});

describe('sign-out', () => {
  it('sends the logout with the token, then clears the token and hadSession', async () => {
    const r = rig({ 'POST /api/auth/logout': status(500) });
    r.client.setAccessToken('tok');
    markHadSession(r.prefs.store);
    await r.session.signOut();
    expect(r.calls[0]?.headers.get('Authorization')).toBe('Bearer tok');
    expect(r.client.getAccessToken()).toBeNull();
    expect(hasHadSession(r.prefs.store)).toBe(false);
  });

  it('a logout that cannot be sent leaves the session as it was', async () => {
    const r = rig({ 'POST /api/auth/logout': offline });
    r.client.setAccessToken('tok');
    markHadSession(r.prefs.store);
    await expect(r.session.signOut()).rejects.toThrow('Failed to fetch');
    expect(r.client.getAccessToken()).toBe('tok');
    expect(hasHadSession(r.prefs.store)).toBe(true);
  });
});

describe('session restore', () => {
  const account = { displayName: 'Ada', email: 'ada@x.test', role: 'Administrator' };

  it('without the hadSession flag signs out at once without any request', async () => {
    const r = rig({});
    expect(await r.session.restoreSession()).toEqual({ signedIn: false });
    expect(r.calls).toHaveLength(0);
  });

  it('with the flag and a working cookie refreshes, retries and returns the account', async () => {
    const r = rig({
      'GET /api/administrators/me': [status(401), ok(account)],
      'POST /api/auth/refresh': ok({ accessToken: 'fresh' }),
    });
    markHadSession(r.prefs.store);
    expect(await r.session.restoreSession()).toEqual({ signedIn: true, account });
    expect(r.calls.map((c) => `${c.method} ${c.path}`)).toEqual([
      'GET /api/administrators/me',
      'POST /api/auth/refresh',
      'GET /api/administrators/me',
    ]);
    expect(hasHadSession(r.prefs.store)).toBe(true);
  });

  it('with an expired cookie clears the flag after the unauthorised handler marked the session expired', async () => {
    const r = rig({ 'GET /api/administrators/me': status(401), 'POST /api/auth/refresh': status(401) });
    r.client.setUnauthorizedHandler(sessionExpired.mark);
    markHadSession(r.prefs.store);
    expect(await r.session.restoreSession()).toEqual({ signedIn: false });
    expect(hasHadSession(r.prefs.store)).toBe(false);
    expect(sessionExpired.getSnapshot()).toBe(true);
  });

  it.each([
    ['a server error', status(500)],
    ['a transport failure', offline],
  ])('%s clears the flag without the expired mark', async (_name, route) => {
    const r = rig({ 'GET /api/administrators/me': route });
    r.client.setUnauthorizedHandler(sessionExpired.mark);
    markHadSession(r.prefs.store);
    expect(await r.session.restoreSession()).toEqual({ signedIn: false });
    expect(hasHadSession(r.prefs.store)).toBe(false);
    expect(sessionExpired.getSnapshot()).toBe(false);
  });

  it('a failed own-account load raises the service message or its fixed text', async () => {
    const plain = rig({ 'GET /api/administrators/me': status(500) });
    await expect(plain.session.loadOwnAccount()).rejects.toThrow('Failed to load your account.');
    const told = rig({ 'GET /api/administrators/me': status(403, { error: 'Disabled account' }) });
    await expect(told.session.loadOwnAccount()).rejects.toThrow('Disabled account');
  });
});

describe('single sign-on', () => {
  it('lists connections with credentials only: no client header, no bearer', async () => {
    const r = rig({
      'GET /api/auth/sso/connections': ok([
        { id: 'g', displayName: 'Google' },
        { id: 'bad' },
        null,
        { id: 'm', displayName: 'Microsoft Entra', extra: 1 },
      ]),
    });
    r.client.setAccessToken('tok');
    expect(await r.session.loadSsoConnections()).toEqual([
      { id: 'g', displayName: 'Google' },
      { id: 'm', displayName: 'Microsoft Entra' },
    ]);
    const call = r.calls[0];
    expect(call?.init.credentials).toBe('include');
    expect(call?.headers.has(CLIENT_HEADER)).toBe(false);
    expect(call?.headers.has('Authorization')).toBe(false);
  });

  it.each([
    ['a refused list', status(403)],
    ['a transport failure', offline],
    ['a body that is not JSON', raw(200, 'nope')],
    ['an object instead of a list', ok({ items: [] })],
  ])('%s gives an empty list and no error', async (_name, route) => {
    const r = rig({ 'GET /api/auth/sso/connections': route });
    expect(await r.session.loadSsoConnections()).toEqual([]);
  });

  it('start returns the authorize address and encodes the connection id', async () => {
    const r = rig({ 'GET /api/auth/sso/a%2Fb%3F/start': ok({ authorizeUrl: 'https://idp.test/authorize?x=1' }) });
    expect(await r.session.startSso('a/b?')).toBe('https://idp.test/authorize?x=1');
    expect(r.calls[0]?.init.credentials).toBe('include');
  });

  it.each([
    ['a refusal with a message', status(400, { message: 'Connection disabled.' }), 'Connection disabled.'],
    ['a refusal without one', status(500), SSO_START_FAILED],
    ['an answer without an address', ok({}), SSO_START_FAILED],
    ['a script address', ok({ authorizeUrl: 'javascript:alert(1)' }), SSO_START_FAILED],
  ])('start with %s fails with its message', async (_name, route, message) => {
    const r = rig({ 'GET /api/auth/sso/c1/start': route });
    await expect(r.session.startSso('c1')).rejects.toThrow(message);
  });

  it.each([
    ['https://app.test/?sso=success', 'success'],
    ['https://app.test/?sso=error&x=1', 'error'],
    ['https://app.test/?sso=maybe', null],
    ['https://app.test/', null],
    ['not an address', null],
  ])('reads the sso result of %s', (href, expected) => {
    expect(readSsoResult(href)).toBe(expected);
  });

  it.each([
    ['https://app.test/?sso=success', '/'],
    ['https://app.test/console?a=1&sso=error#top', '/console?a=1#top'],
    ['varnelteam://localhost/?sso=success&b=2', '/?b=2'],
  ])('removes sso from %s', (href, expected) => {
    expect(addressWithoutSso(href)).toBe(expected);
  });

  function history() {
    return { replaceState: vi.fn<(data: unknown, unused: string, url: string) => void>() };
  }

  it('success with a working cookie signs in, sets hadSession and leaves no sso in the address', async () => {
    const r = rig({ 'POST /api/auth/refresh': ok({ accessToken: 'sso-token' }) });
    const h = history();
    sessionExpired.mark();
    const outcome = await handleSsoReturn(r.session, { href: 'https://app.test/?sso=success&keep=1' }, h);
    expect(outcome).toEqual({ kind: 'signed-in' });
    expect(r.client.getAccessToken()).toBe('sso-token');
    expect(hasHadSession(r.prefs.store)).toBe(true);
    expect(sessionExpired.getSnapshot()).toBe(false);
    expect(h.replaceState).toHaveBeenCalledWith(null, '', '/?keep=1');
  });

  it.each([
    ['a refused refresh', status(401)],
    ['an unreachable service', offline],
  ])('success with %s reports the session failure and removes sso', async (_name, route) => {
    const r = rig({ 'POST /api/auth/refresh': route });
    const h = history();
    const outcome = await handleSsoReturn(r.session, { href: 'https://app.test/?sso=success' }, h);
    expect(outcome).toEqual({ kind: 'failed', message: SSO_SESSION_FAILED });
    expect(hasHadSession(r.prefs.store)).toBe(false);
    expect(h.replaceState).toHaveBeenCalledWith(null, '', '/');
  });

  it('error reports that single sign-on did not complete, without any request', async () => {
    const r = rig({});
    const h = history();
    const outcome = await handleSsoReturn(r.session, { href: 'https://app.test/?sso=error' }, h);
    expect(outcome).toEqual({ kind: 'failed', message: SSO_DID_NOT_COMPLETE });
    expect(r.calls).toHaveLength(0);
    expect(h.replaceState).toHaveBeenCalledWith(null, '', '/');
  });

  it('an address without sso changes nothing', async () => {
    const r = rig({});
    const h = history();
    expect(await handleSsoReturn(r.session, { href: 'https://app.test/?x=1' }, h)).toEqual({ kind: 'none' });
    expect(h.replaceState).not.toHaveBeenCalled();
  });
});

describe('remembered email', () => {
  it.each([
    ['ticked: stores the trimmed address', true, '  ada@x.test ', 'ada@x.test'],
    ['cleared: removes the key', false, 'ada@x.test', null],
  ])('%s', (_name, remember, email, stored) => {
    const r = rig({});
    r.prefs.map.set('vt-remembered-email', 'old@x.test');
    r.session.applyRememberMe(remember, email);
    expect(r.prefs.map.get('vt-remembered-email') ?? null).toBe(stored);
    expect(r.session.readRememberedEmail()).toBe(stored ?? '');
  });
});

describe('current role and subject', () => {
  it.each([
    ['no token', null, null, null],
    ['a role and sub', tokenFor({ role: 'Administrator', sub: 'id-1' }), 'Administrator', 'id-1'],
    ['a numeric role', tokenFor({ role: 2, nameid: 'id-2' }), null, 'id-2'],
    ['a broken token', 'x.%%%.y', null, null],
  ])('with %s', (_name, token, role, subject) => {
    const r = rig({});
    r.client.setAccessToken(token);
    expect(r.session.currentRole()).toBe(role);
    expect(r.session.currentSubject()).toBe(subject);
  });
});
