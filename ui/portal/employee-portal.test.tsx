import '@testing-library/jest-dom/vitest';
import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { ok, status, type Route } from '../core/testing/fake-fetch';
import { activeProfile as profile, employeeRig } from './testing/employee-rig';
import { EMPLOYEE_TOKEN_KEY } from './employee-session/employee-session';
import { EmployeePortal } from './employee-portal';
import type { WorkspaceProps } from './workspace-slot';

// A workspace small enough to show what the portal hands it.
function TestWorkspace({ profile: held, onProfile, onSignOut, session }: WorkspaceProps) {
  return (
    <section aria-label="Workspace">
      <p>Signed in as {held.displayName}</p>
      <p>Token held: {String(session.hasToken())}</p>
      <button type="button" onClick={() => onProfile({ ...held, displayName: 'Nia H.' })}>
        Rename
      </button>
      <button type="button" onClick={onSignOut}>
        Sign Out
      </button>
    </section>
  );
}

function start(address: string, routes: Record<string, Route | Route[]>, token: string | null = null) {
  const { session, calls, map, paths } = employeeRig(routes, token ? { [EMPLOYEE_TOKEN_KEY]: token } : {});
  const navigate = vi.fn();
  const { unmount } = render(
    <EmployeePortal session={session} address={address} navigate={navigate} workspace={TestWorkspace} />,
  );
  return { calls, paths, navigate, unmount, store: map, user: userEvent.setup() };
}

const signInHeading = () => screen.findByText('Sign in to your workspace');
const alert = () => document.querySelector('[role="alert"]');

describe('starting the portal', () => {
  it.each([
    ['without a token', null],
    ['with a token held', 'tok'],
  ])('a reset address %s shows the reset screen and makes no call at all', async (_name, token) => {
    const r = start('http://app.test/employee?reset=link-token', {}, token);
    expect(screen.getByRole('heading', { level: 1 })).toHaveTextContent('Set a new password');
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(r.calls).toHaveLength(0);
  });

  it('without a token shows the sign-in screen and makes no call', async () => {
    const r = start('http://app.test/employee', {});
    await signInHeading();
    expect(r.calls).toHaveLength(0);
  });

  it.each([
    ['an active profile opens the workspace', profile, () => screen.findByText('Signed in as Nia Holt')],
    [
      'a temporary password opens the password choice',
      { ...profile, mustChangePassword: true },
      () => screen.findByRole('heading', { name: 'Choose your password' }),
    ],
  ])('with a token, "Loading…" then %s', async (_name, answer, shown) => {
    const r = start('http://app.test/employee', { 'GET /api/employee/me': ok(answer) }, 'tok');
    expect(screen.getByRole('status')).toHaveTextContent('Loading\u2026');
    await shown();
    expect(r.paths()).toEqual(['GET /api/employee/me']);
    expect(r.calls[0]?.headers.get('Authorization')).toBe('Bearer tok');
  });

  it.each([
    ['an expired token', status(401)],
    ['a service failure', status(500, { message: 'Down.' })],
    [
      'an unreachable service',
      () => {
        throw new TypeError('Failed to fetch');
      },
    ],
  ])('%s ends the session and shows the sign-in screen without an error', async (_name, route) => {
    const r = start(
      'http://app.test/employee',
      { 'GET /api/employee/me': route, 'POST /api/employee/logout': ok({}) },
      'tok',
    );
    await signInHeading();
    expect(r.paths()).toEqual(['GET /api/employee/me', 'POST /api/employee/logout']);
    expect(r.store.has(EMPLOYEE_TOKEN_KEY)).toBe(false);
    expect(alert()).toHaveTextContent('');
  });
});

describe('signing in and out', () => {
  async function signIn(r: ReturnType<typeof start>) {
    await r.user.type(screen.getByLabelText('Email'), 'nia@x.test');
    await r.user.type(screen.getByLabelText('Password'), 'a good password{Enter}');
  }

  it.each([
    ['an active account opens the workspace', profile, 'Signed in as Nia Holt'],
    [
      'a temporary password opens the password choice',
      { ...profile, mustChangePassword: true },
      'Choose your password',
    ],
  ])('%s', async (_name, employee, text) => {
    const r = start('http://app.test/employee', {
      'POST /api/employee/auth/login': ok({ accessToken: 'new', employee }),
    });
    await signIn(r);
    expect(await screen.findByText(text)).toBeInTheDocument();
    expect(r.store.get(EMPLOYEE_TOKEN_KEY)).toBe('new');
    expect(r.paths()).toEqual(['POST /api/employee/auth/login']);
  });

  it('a sign-in that answers no profile loads it', async () => {
    const r = start('http://app.test/employee', {
      'POST /api/employee/auth/login': ok({ accessToken: 'new' }),
      'GET /api/employee/me': ok(profile),
    });
    await signIn(r);
    await screen.findByText('Signed in as Nia Holt');
    expect(r.paths()).toEqual(['POST /api/employee/auth/login', 'GET /api/employee/me']);
  });

  it('the changed password replaces the profile and opens the workspace', async () => {
    const r = start(
      'http://app.test/employee',
      {
        'GET /api/employee/me': ok({ ...profile, mustChangePassword: true }),
        'POST /api/employee/change-password': ok({ ...profile, displayName: 'Nia Changed' }),
      },
      'tok',
    );
    await r.user.type(await screen.findByLabelText('Temporary password'), 'temp');
    await r.user.type(screen.getByLabelText('New password'), 'a'.repeat(12));
    await r.user.type(screen.getByLabelText('Confirm new password'), `${'a'.repeat(12)}{Enter}`);
    await screen.findByText('Signed in as Nia Changed');
  });

  it('the workspace replaces the profile whole', async () => {
    const r = start('http://app.test/employee', { 'GET /api/employee/me': ok(profile) }, 'tok');
    await r.user.click(await screen.findByRole('button', { name: 'Rename' }));
    expect(screen.getByText('Signed in as Nia H.')).toBeInTheDocument();
  });

  it.each([
    [
      'the workspace',
      profile,
      async (user: ReturnType<typeof userEvent.setup>) =>
        user.click(await screen.findByRole('button', { name: 'Sign Out' })),
    ],
    [
      'the password choice',
      { ...profile, mustChangePassword: true },
      async (user: ReturnType<typeof userEvent.setup>) =>
        user.click(await screen.findByRole('button', { name: 'Sign out' })),
    ],
  ])('signing out from %s ends the session and shows an empty sign-in screen', async (_name, answer, signOut) => {
    const r = start(
      'http://app.test/employee',
      { 'GET /api/employee/me': ok(answer), 'POST /api/employee/logout': ok({}) },
      'tok',
    );
    await signOut(r.user);
    await signInHeading();
    expect(r.paths()).toEqual(['GET /api/employee/me', 'POST /api/employee/logout']);
    expect(r.calls[1]?.headers.get('Authorization')).toBe('Bearer tok');
    expect(r.store.has(EMPLOYEE_TOKEN_KEY)).toBe(false);
    expect(screen.getByLabelText('Email')).toHaveValue('');
  });

  it('the reset screen goes back to the portal address without its query', async () => {
    const r = start('http://app.test/employee?reset=abc', {});
    await r.user.click(screen.getByRole('link', { name: 'Back to sign in' }));
    expect(r.navigate).toHaveBeenCalledWith('/employee');
  });

  it('a profile load that fails after the portal closed does not sign out', async () => {
    let answer!: (response: Response) => void;
    const r = start(
      'http://app.test/employee',
      { 'GET /api/employee/me': () => new Promise((res) => (answer = res)), 'POST /api/employee/logout': ok({}) },
      'tok',
    );
    expect(screen.getByRole('status')).toHaveTextContent('Loading\u2026');
    r.unmount();
    answer(new Response('{}', { status: 500 }));
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(r.paths()).toEqual(['GET /api/employee/me']);
    expect(r.store.get(EMPLOYEE_TOKEN_KEY)).toBe('tok');
  });
});
