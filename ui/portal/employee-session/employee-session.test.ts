import { describe, expect, it } from 'vitest';
import { CLIENT_HEADER } from '../../core/api-client';
import { guardStore } from '../../core/storage';
import { json, ok, routedFetch, status } from '../../core/testing/fake-fetch';
import { employeeRig } from '../testing/employee-rig';
import {
  createEmployeeSession,
  EMPLOYEE_TOKEN_KEY,
  PASSWORD_RESET_FAILED,
  REGISTRATION_FAILED,
  RESET_LINK_FAILED,
} from './employee-session';

const ORIGIN = 'http://service.test';
const rig = employeeRig;

describe('employee token store', () => {
  it('reads the token once at start from the session store', () => {
    const r = rig({}, { [EMPLOYEE_TOKEN_KEY]: 'kept' });
    expect(r.session.hasToken()).toBe(true);
    r.map.set(EMPLOYEE_TOKEN_KEY, 'changed elsewhere');
    expect(r.session.getToken()).toBe('kept');
  });

  it('writes every change back and removes the key when cleared', () => {
    const r = rig({});
    r.session.setToken('t1');
    expect(r.map.get(EMPLOYEE_TOKEN_KEY)).toBe('t1');
    r.session.setToken(null);
    expect(r.map.has(EMPLOYEE_TOKEN_KEY)).toBe(false);
    expect(r.session.hasToken()).toBe(false);
  });

  it('keeps the token in memory when the store fails', () => {
    const broken = guardStore(() => {
      throw new Error('no storage');
    });
    const session = createEmployeeSession({ origin: ORIGIN, fetch: routedFetch({}).fetch, store: broken });
    expect(session.hasToken()).toBe(false);
    session.setToken('mem');
    expect(session.getToken()).toBe('mem');
  });
});

describe('employee sign-in', () => {
  it('posts email and password with the content type and client header, no token and no cookies', async () => {
    const r = rig(
      { 'POST /api/employee/auth/login': ok({ accessToken: 'e1', employee: { displayName: 'Eve' } }) },
      {
        [EMPLOYEE_TOKEN_KEY]: 'previous',
      },
    );
    const result = await r.session.signIn('eve@x.test', 'pw');
    const call = r.calls[0];
    expect(call?.body).toEqual({ email: 'eve@x.test', password: 'pw' });
    expect(call?.headers.get('Content-Type')).toBe('application/json');
    expect(call?.headers.get(CLIENT_HEADER)).toBe('admin-web (web)');
    expect(call?.headers.has('Authorization')).toBe(false);
    expect(call?.init.credentials).toBe('omit');
    expect(result.employee?.displayName).toBe('Eve');
    expect(r.map.get(EMPLOYEE_TOKEN_KEY)).toBe('e1');
  });

  it.each([
    ['429', status(429), 429, 'Too many attempts. Please wait a minute and try again.', null],
    ['401', status(401), 401, 'Sign in failed.', null],
    [
      'a service message and code',
      status(403, { message: 'Pending approval.', code: 'pending' }),
      403,
      'Pending approval.',
      'pending',
    ],
    ['2xx without a token', ok({ employee: {} }), 200, 'Sign in failed.', null],
    [
      'an unreachable service',
      () => {
        throw new TypeError('Failed to fetch');
      },
      0,
      'Sign in failed.',
      null,
    ],
  ])('%s fails with an ApiError and stores nothing', async (_name, route, code, message, errorCode) => {
    const r = rig({ 'POST /api/employee/auth/login': route });
    const error = await r.session.signIn('e@x.test', 'pw').catch((e: unknown) => e);
    expect(error).toMatchObject({ name: 'ApiError', status: code, message, code: errorCode });
    expect(r.map.has(EMPLOYEE_TOKEN_KEY)).toBe(false);
  });
});

describe('employee request function', () => {
  it('carries the bearer token and client header without cookies', async () => {
    const r = rig({ 'GET /api/employee/me': ok({}) }, { [EMPLOYEE_TOKEN_KEY]: 'tok' });
    await r.session.request('/api/employee/me');
    expect(r.calls[0]?.headers.get('Authorization')).toBe('Bearer tok');
    expect(r.calls[0]?.headers.get(CLIENT_HEADER)).toBe('admin-web (web)');
    expect(r.calls[0]?.init.credentials).toBe('omit');
  });

  it.each([
    ['a JSON body', { method: 'POST', body: '{}' }, 'application/json'],
    ['a caller type', { method: 'POST', body: 'x', headers: { 'Content-Type': 'text/plain' } }, 'text/plain'],
    ['a multipart form', { method: 'POST', body: new FormData() }, null],
  ] as [string, RequestInit, string | null][])('%s gets its content type', async (_name, init, expected) => {
    const r = rig({ 'POST /api/employee/x': ok({}) });
    await r.session.request('/api/employee/x', init);
    expect(r.calls[0]?.headers.get('Content-Type')).toBe(expected);
  });

  it('a 401 clears the token and removes it from the store, and there is no retry', async () => {
    const r = rig({ 'GET /api/employee/me': status(401) }, { [EMPLOYEE_TOKEN_KEY]: 'tok' });
    expect((await r.session.request('/api/employee/me')).status).toBe(401);
    expect(r.session.hasToken()).toBe(false);
    expect(r.map.has(EMPLOYEE_TOKEN_KEY)).toBe(false);
    expect(r.calls).toHaveLength(1);
  });

  it('a late 401 does not drop a token from a newer sign-in', async () => {
    let answer!: (r: Response) => void;
    const r = rig(
      { 'GET /api/employee/me': () => new Promise<Response>((res) => (answer = res)) },
      {
        [EMPLOYEE_TOKEN_KEY]: 'old',
      },
    );
    const pending = r.session.request('/api/employee/me');
    r.session.setToken('new');
    answer(json(401, {}));
    await pending;
    expect(r.session.getToken()).toBe('new');
  });
});

describe('employee sign-out', () => {
  it('sends the logout with the captured token and clears it at once', async () => {
    const r = rig({ 'POST /api/employee/logout': status(500) }, { [EMPLOYEE_TOKEN_KEY]: 'tok' });
    r.session.signOut();
    expect(r.session.hasToken()).toBe(false);
    expect(r.map.has(EMPLOYEE_TOKEN_KEY)).toBe(false);
    expect(r.calls[0]?.headers.get('Authorization')).toBe('Bearer tok');
  });

  it('ignores a logout that cannot be sent', async () => {
    const r = rig(
      {
        'POST /api/employee/logout': () => {
          throw new TypeError('offline');
        },
      },
      { [EMPLOYEE_TOKEN_KEY]: 'tok' },
    );
    expect(() => r.session.signOut()).not.toThrow();
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(r.session.hasToken()).toBe(false);
  });
});

describe('password reset link', () => {
  it('posts the email with only the content type and answers the service message', async () => {
    const r = rig(
      { 'POST /api/employee/auth/forgot-password': ok({ message: 'Check your inbox.' }) },
      {
        [EMPLOYEE_TOKEN_KEY]: 'tok',
      },
    );
    expect(await r.session.requestPasswordReset('e@x.test')).toBe('Check your inbox.');
    const call = r.calls[0];
    expect(call?.body).toEqual({ email: 'e@x.test' });
    expect([...(call?.headers.keys() ?? [])]).toEqual(['content-type']);
  });

  it.each([
    ['no message', ok({})],
    ['an empty message', ok({ message: '' })],
    ['no body at all', () => new Response(null, { status: 204 })],
  ])('answers none for %s', async (_name, route) => {
    const r = rig({ 'POST /api/employee/auth/forgot-password': route });
    expect(await r.session.requestPasswordReset('e@x.test')).toBeNull();
  });

  it.each([
    ['a refusal with a message', status(400, { message: 'Unknown address.' }), 'Unknown address.'],
    ['a refusal with an error', status(400, { error: 'bad_email' }), 'bad_email'],
    ['a refusal without either', status(500), RESET_LINK_FAILED],
    [
      'an unreachable service',
      () => {
        throw new TypeError('Failed to fetch');
      },
      RESET_LINK_FAILED,
    ],
  ])('%s raises its message', async (_name, route, message) => {
    const r = rig({ 'POST /api/employee/auth/forgot-password': route });
    await expect(r.session.requestPasswordReset('e@x.test')).rejects.toThrow(message);
  });
});

describe('registration', () => {
  const typed = {
    email: 'new@x.test',
    password: 'twelve chars',
    displayName: 'Nia Holt',
    vmCode: 'VM-0042',
  };

  it.each([
    ['with a job title', 'Frontend Engineer', { ...typed, jobTitle: 'Frontend Engineer' }],
    ['without one, leaving the member out', '', typed],
  ])('posts the account %s with only the content type', async (_name, jobTitle, sent) => {
    const r = rig(
      { 'POST /api/employee/auth/register': ok({ message: 'Waiting for approval.' }) },
      { [EMPLOYEE_TOKEN_KEY]: 'tok' },
    );
    expect(await r.session.register({ ...typed, jobTitle })).toBe('Waiting for approval.');
    const call = r.calls[0];
    expect(call?.body).toStrictEqual(sent);
    expect([...(call?.headers.keys() ?? [])]).toEqual(['content-type']);
    expect(call?.init.credentials).toBe('omit');
    // Registering does not sign in.
    expect(r.session.getToken()).toBe('tok');
  });

  it('answers none when the service sends no message', async () => {
    const r = rig({ 'POST /api/employee/auth/register': ok({}) });
    expect(await r.session.register({ ...typed, jobTitle: '' })).toBeNull();
  });

  it.each([
    ['a refusal with a message', status(400, { message: 'Unknown workstation code.' }), 'Unknown workstation code.'],
    ['a refusal with an error', status(409, { error: 'email_taken' }), 'email_taken'],
    ['a refusal without either', status(500), REGISTRATION_FAILED],
    [
      'an unreachable service',
      () => {
        throw new TypeError('Failed to fetch');
      },
      REGISTRATION_FAILED,
    ],
  ])('%s raises its message', async (_name, route, message) => {
    const r = rig({ 'POST /api/employee/auth/register': route });
    await expect(r.session.register({ ...typed, jobTitle: '' })).rejects.toThrow(message);
  });
});

describe('password reset from a link', () => {
  it('posts the token and the new password with only the content type', async () => {
    const r = rig(
      { 'POST /api/employee/auth/reset-password': ok({ message: 'Done.' }) },
      { [EMPLOYEE_TOKEN_KEY]: 'tok' },
    );
    await r.session.resetPassword('reset-token', 'short');
    const call = r.calls[0];
    expect(call?.body).toEqual({ token: 'reset-token', newPassword: 'short' });
    expect([...(call?.headers.keys() ?? [])]).toEqual(['content-type']);
  });

  it.each([
    ['a refusal with a message', status(400, { message: 'This link has expired.' }), 'This link has expired.'],
    ['a refusal without one', status(500), PASSWORD_RESET_FAILED],
  ])('%s raises its message', async (_name, route, message) => {
    const r = rig({ 'POST /api/employee/auth/reset-password': route });
    await expect(r.session.resetPassword('t', 'p')).rejects.toThrow(message);
  });
});

describe('own profile and password change', () => {
  const profile = {
    displayName: 'Ada Byrne',
    email: 'ada@x.test',
    jobTitle: '',
    phone: null,
    avatarUrl: null,
    status: 'Active',
    mustChangePassword: true,
    audioConsentGrantedUtc: '2026-12-01T09:00:00Z',
    remoteControlConsentGrantedUtc: null,
    microphoneConsentGrantedUtc: null,
  };

  it('loads the profile with the token and reads it whole', async () => {
    const r = rig({ 'GET /api/employee/me': ok(profile) }, { [EMPLOYEE_TOKEN_KEY]: 'tok' });
    expect(await r.session.loadProfile()).toEqual(profile);
    expect(r.calls[0]?.headers.get('authorization')).toBe('Bearer tok');
  });

  it('sends the current and new password and answers the changed profile', async () => {
    const changed = { ...profile, mustChangePassword: false };
    const r = rig({ 'POST /api/employee/change-password': ok(changed) }, { [EMPLOYEE_TOKEN_KEY]: 'tok' });
    expect(await r.session.changePassword('temp-pass', 'a-new-password')).toEqual(changed);
    expect(r.calls[0]?.body).toEqual({ currentPassword: 'temp-pass', newPassword: 'a-new-password' });
  });

  it.each([
    ['a 401 on the profile', 'GET /api/employee/me', status(401, {}), 'Failed to load your profile.', true],
    ['a refusal with a message', 'GET /api/employee/me', status(500, { message: 'Down.' }), 'Down.', false],
    ['an answer that is not a profile', 'GET /api/employee/me', ok([1]), 'Failed to load your profile.', false],
  ])('%s fails with its text', async (_name, key, route, text, cleared) => {
    const r = rig({ [key]: route }, { [EMPLOYEE_TOKEN_KEY]: 'tok' });
    await expect(r.session.loadProfile()).rejects.toThrow(text);
    expect(r.session.hasToken()).toBe(!cleared);
  });

  it.each([
    [
      'a refusal with a message',
      status(400, { message: 'The current password is wrong.' }),
      'The current password is wrong.',
    ],
    ['a refusal without one', status(500, {}), 'Failed to change your password.'],
  ])('a password change: %s', async (_name, route, text) => {
    const r = rig({ 'POST /api/employee/change-password': route }, { [EMPLOYEE_TOKEN_KEY]: 'tok' });
    await expect(r.session.changePassword('a', 'b')).rejects.toThrow(text);
  });
});
