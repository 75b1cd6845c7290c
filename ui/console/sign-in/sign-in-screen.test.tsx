import '@testing-library/jest-dom/vitest';
import { isolateName } from '../../core/format/names-in-text';
import { act, cleanup, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import type { SsoReturnOutcome } from '../../core/admin-session';
import { ApiError } from '../../core/api-error';
import { SignInScreen } from './sign-in-screen';
import type { SharedSignInResult, SignInServices, SsoConnection } from './sign-in-services';

interface FakeOptions {
  address?: string;
  remembered?: string | null;
  connections?: SsoConnection[];
  signIn?: (email: string, password: string, code: string | null) => Promise<SharedSignInResult>;
  ssoReturn?: (result: 'success' | 'error') => Promise<SsoReturnOutcome>;
  reset?: (email: string) => Promise<string | null>;
  startSso?: (id: string) => Promise<string>;
  demoRequestUrl?: string;
}

function fakeServices(options: FakeOptions = {}) {
  const prefs = new Map<string, string>();
  if (options.remembered) prefs.set('email', options.remembered);
  const services = {
    signInFromSharedForm: vi.fn(options.signIn ?? (async () => 'admin' as const)),
    requestPasswordReset: vi.fn(options.reset ?? (async () => null)),
    loadSsoConnections: vi.fn(async () => options.connections ?? []),
    startSso: vi.fn(options.startSso ?? (async () => 'https://idp.example/authorize')),
    completeSsoReturn: vi.fn(options.ssoReturn ?? (async () => ({ kind: 'signed-in' as const }))),
    readRememberedEmail: () => prefs.get('email') ?? null,
    writeRememberedEmail: vi.fn((email: string | null) => {
      if (email === null) prefs.delete('email');
      else prefs.set('email', email);
    }),
    currentAddress: () => options.address ?? 'http://127.0.0.1:5080/',
    replaceAddress: vi.fn(),
    navigate: vi.fn(),
    demoRequestUrl: options.demoRequestUrl ?? '',
  } satisfies SignInServices;
  return { services, prefs };
}

function show(options: FakeOptions = {}, sessionExpired = false) {
  const fake = fakeServices(options);
  const onSignedIn = vi.fn();
  render(<SignInScreen services={fake.services} sessionExpired={sessionExpired} onSignedIn={onSignedIn} />);
  return { ...fake, onSignedIn, user: userEvent.setup() };
}

const email = () => screen.getByLabelText('Email address');
const password = () => screen.getByLabelText('Password');
const code = () => screen.getByLabelText('Authenticator code');

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

describe('headings and focus by state', () => {
  it('an empty form greets and focuses the email field', async () => {
    show();
    expect(screen.getByRole('heading', { level: 1 })).toHaveTextContent('Welcome back');
    expect(screen.getByText('Sign in to your workspace')).toBeInTheDocument();
    await waitFor(() => expect(email()).toHaveFocus());
    expect(screen.getByRole('checkbox', { name: 'Remember me' })).not.toBeChecked();
  });

  it('a remembered email is prefilled, ticks Remember me and sends the focus to the password', async () => {
    show({ remembered: 'ada@varnel.example' });
    expect(email()).toHaveValue('ada@varnel.example');
    expect(screen.getByRole('checkbox', { name: 'Remember me' })).toBeChecked();
    await waitFor(() => expect(password()).toHaveFocus());
  });

  it('the forgot-password mode has its own heading, keeps the email and focuses it', async () => {
    const { user } = show({ remembered: 'ada@varnel.example' });
    await user.click(screen.getByRole('button', { name: 'Forgot password?' }));
    expect(screen.getByRole('heading', { level: 1 })).toHaveTextContent('Reset your password');
    expect(screen.getByText('We\u2019ll email a one-time reset link to your employee account.')).toBeInTheDocument();
    expect(email()).toHaveValue('ada@varnel.example');
    expect(email()).toHaveFocus();
    expect(screen.queryByLabelText('Password')).toBeNull();
    expect(
      screen.getByText('Administrator passwords are reset by a super administrator from the Administrators page.'),
    ).toBeInTheDocument();
  });

  it('the password toggle switches between hidden and plain text', async () => {
    const { user } = show();
    expect(password()).toHaveAttribute('type', 'password');
    await user.click(screen.getByRole('button', { name: 'Show password' }));
    expect(password()).toHaveAttribute('type', 'text');
    await user.click(screen.getByRole('button', { name: 'Hide password' }));
    expect(password()).toHaveAttribute('type', 'password');
  });

  it('the closing note is always there and the demo link only with an address', () => {
    show();
    expect(screen.getByText('Secure sign in.')).toBeInTheDocument();
    expect(screen.getByText(/All access and monitoring activity is securely logged and audited\./)).toBeInTheDocument();
    expect(screen.queryByRole('link', { name: 'Request Demo' })).toBeNull();
    cleanup();
    show({ demoRequestUrl: 'https://varnel.example/demo' });
    expect(screen.getByText(/New to VarnelTeam\?/)).toBeInTheDocument();
    const link = screen.getByRole('link', { name: 'Request Demo' });
    expect(link).toHaveAttribute('href', 'https://varnel.example/demo');
    expect(link).toHaveAttribute('target', '_blank');
  });
});

describe('the code step', () => {
  it('keeps email and password, focuses the code and sends all three on the second submit', async () => {
    const signIn = vi
      .fn<(e: string, p: string, c: string | null) => Promise<SharedSignInResult>>()
      .mockResolvedValueOnce('mfa-required')
      .mockResolvedValueOnce('admin');
    const { user, services, onSignedIn } = show({ signIn });
    await user.type(email(), 'mfa@varnel.example');
    await user.type(password(), 'correct horse');
    await user.click(screen.getByRole('button', { name: 'Sign In' }));

    expect(await screen.findByRole('heading', { level: 1 })).toHaveTextContent('Verify it\u2019s you');
    expect(
      screen.getByText('Enter the code from your authenticator app.', { selector: 'p.vt-signin-subheading' }),
    ).toBeInTheDocument();
    expect(email()).toHaveValue('mfa@varnel.example');
    expect(password()).toHaveValue('correct horse');
    expect(code()).toHaveFocus();
    expect(code()).toHaveAttribute('inputmode', 'numeric');
    expect(code()).toHaveAttribute('placeholder', '6-digit code or recovery code');
    expect(code()).toHaveAccessibleDescription('Enter the code from your authenticator app, or a recovery code.');
    expect(services.signInFromSharedForm).toHaveBeenLastCalledWith('mfa@varnel.example', 'correct horse', null);
    expect(onSignedIn).not.toHaveBeenCalled();

    await user.type(code(), '123456');
    await user.click(screen.getByRole('button', { name: 'Verify' }));
    await waitFor(() => expect(onSignedIn).toHaveBeenCalledTimes(1));
    expect(services.signInFromSharedForm).toHaveBeenLastCalledWith('mfa@varnel.example', 'correct horse', '123456');
  });

  it('the remembered email is written only after the code was accepted', async () => {
    const signIn = vi
      .fn<(e: string, p: string, c: string | null) => Promise<SharedSignInResult>>()
      .mockResolvedValueOnce('mfa-required')
      .mockResolvedValueOnce('admin');
    const { user, services, prefs } = show({ signIn });
    await user.type(email(), 'mfa@varnel.example');
    await user.type(password(), 'pw');
    await user.click(screen.getByRole('checkbox', { name: 'Remember me' }));
    await user.click(screen.getByRole('button', { name: 'Sign In' }));
    await screen.findByLabelText('Authenticator code');
    expect(services.writeRememberedEmail).not.toHaveBeenCalled();
    await user.type(code(), '000000');
    await user.click(screen.getByRole('button', { name: 'Verify' }));
    await waitFor(() => expect(prefs.get('email')).toBe('mfa@varnel.example'));
  });
});

describe('submitting shows a busy label until the answer', () => {
  it.each([
    ['sign in', false, 'Sign In', 'Signing in\u2026'],
    ['code step', true, 'Verify', 'Verifying\u2026'],
  ])('%s', async (_name, inCodeStep, idle, busy) => {
    const pending = deferred<SharedSignInResult>();
    const signIn = vi.fn<(e: string, p: string, c: string | null) => Promise<SharedSignInResult>>();
    if (inCodeStep) signIn.mockResolvedValueOnce('mfa-required');
    signIn.mockReturnValueOnce(pending.promise);
    const { user } = show({ signIn });
    await user.type(email(), 'a@b.example');
    await user.type(password(), 'pw');
    if (inCodeStep) {
      await user.click(screen.getByRole('button', { name: 'Sign In' }));
      await user.type(await screen.findByLabelText('Authenticator code'), '1');
    }
    await user.click(screen.getByRole('button', { name: idle }));
    expect(screen.getByRole('button', { name: busy })).toBeDisabled();
    await act(async () => pending.reject(new Error('nope')));
    expect(screen.getByRole('button', { name: idle })).toBeEnabled();
  });
});

describe('what a failed sign-in shows', () => {
  const cases: Array<[string, unknown, boolean, string]> = [
    ['the raised message', new ApiError('Sign in failed.', 401), false, 'Sign in failed.'],
    [
      'the 429 text',
      new ApiError('Too many attempts. Please wait a minute and try again.', 429),
      false,
      'Too many attempts. Please wait a minute and try again.',
    ],
    ['a fallback for an error without a message', new Error(''), false, 'Invalid email or password.'],
    ['a fallback for a thrown non-error', 42, false, 'Invalid email or password.'],
    ['the code fallback in the code step', new Error(''), true, 'That code is not correct.'],
    ['the raised message in the code step', new ApiError('Sign in failed.', 401), true, 'Sign in failed.'],
  ];
  it.each(cases)('%s', async (_name, failure, inCodeStep, text) => {
    const signIn = vi.fn<(e: string, p: string, c: string | null) => Promise<SharedSignInResult>>();
    if (inCodeStep) signIn.mockResolvedValueOnce('mfa-required');
    signIn.mockRejectedValueOnce(failure);
    const { user, services } = show({ signIn });
    await user.type(email(), 'a@b.example');
    await user.type(password(), 'pw');
    if (inCodeStep) {
      await user.click(screen.getByRole('button', { name: 'Sign In' }));
      await user.type(await screen.findByLabelText('Authenticator code'), '1');
      await user.click(screen.getByRole('button', { name: 'Verify' }));
    } else {
      await user.click(screen.getByRole('button', { name: 'Sign In' }));
    }
    expect(await screen.findByRole('alert')).toHaveTextContent(text);
    expect(services.writeRememberedEmail).not.toHaveBeenCalled();
    // Not dropped to the page with the busy button: the field to retype has it, its text selected.
    const field = (inCodeStep ? code() : password()) as HTMLInputElement;
    expect(field).toHaveFocus();
    expect(field.selectionEnd! - field.selectionStart!).toBe(field.value.length);
  });
});

describe('remembering the email after a successful sign-in', () => {
  const cases: Array<[string, SharedSignInResult, boolean, string | null]> = [
    ['administrator, ticked', 'admin', true, 'ada@varnel.example'],
    ['administrator, cleared', 'admin', false, null],
    ['employee, ticked', 'employee', true, 'ada@varnel.example'],
    ['employee, cleared', 'employee', false, null],
  ];
  it.each(cases)('%s', async (_name, result, tick, stored) => {
    const { user, prefs, services, onSignedIn } = show({
      remembered: 'old@varnel.example',
      signIn: async () => result,
    });
    await user.clear(email());
    await user.type(email(), 'ada@varnel.example');
    await user.type(password(), 'pw');
    const box = screen.getByRole('checkbox', { name: 'Remember me' });
    if (!tick) await user.click(box);
    await user.click(screen.getByRole('button', { name: 'Sign In' }));
    await waitFor(() => expect(services.writeRememberedEmail).toHaveBeenCalledTimes(1));
    expect(prefs.get('email') ?? null).toBe(stored);
    if (result === 'admin') {
      expect(onSignedIn).toHaveBeenCalledTimes(1);
      expect(services.navigate).not.toHaveBeenCalled();
    } else {
      expect(onSignedIn).not.toHaveBeenCalled();
      expect(services.navigate).toHaveBeenCalledWith('/employee');
    }
  });
});

describe('notices', () => {
  it('the session-expired notice shows until the next submit', async () => {
    const { user } = show({ signIn: () => Promise.reject(new Error('Sign in failed.')) }, true);
    expect(screen.getByRole('status')).toHaveTextContent('Your session expired \u2014 please sign in again.');
    await user.type(email(), 'a@b.example');
    await user.type(password(), 'pw');
    await user.click(screen.getByRole('button', { name: 'Sign In' }));
    await screen.findByText('Sign in failed.');
    expect(screen.getByRole('status')).toBeEmptyDOMElement();
  });

  it('switching mode clears the error and the notice and keeps the email', async () => {
    const { user } = show({ signIn: () => Promise.reject(new Error('Sign in failed.')) }, true);
    await user.type(email(), 'a@b.example');
    await user.type(password(), 'pw');
    await user.click(screen.getByRole('button', { name: 'Sign In' }));
    await screen.findByText('Sign in failed.');
    await user.click(screen.getByRole('button', { name: 'Forgot password?' }));
    expect(screen.getByRole('alert')).toBeEmptyDOMElement();
    expect(email()).toHaveValue('a@b.example');
    await user.click(screen.getByRole('button', { name: 'Back to sign in' }));
    expect(screen.getByRole('status')).toBeEmptyDOMElement();
    expect(email()).toHaveValue('a@b.example');
  });
});

describe('forgot password', () => {
  const cases: Array<[string, () => Promise<string | null>, 'status' | 'alert', string]> = [
    ['the service message as a notice', async () => 'Check your inbox.', 'status', 'Check your inbox.'],
    [
      'the default notice without a message',
      async () => null,
      'status',
      'If that address belongs to an employee account, a reset link is on its way.',
    ],
    ['the raised message as an error', () => Promise.reject(new Error('Slow down.')), 'alert', 'Slow down.'],
    [
      'the fallback error without a message',
      () => Promise.reject(new Error('')),
      'alert',
      'Could not start a password reset.',
    ],
  ];
  it.each(cases)('%s', async (_name, reset, role, text) => {
    const { user, services } = show({ reset });
    await user.click(screen.getByRole('button', { name: 'Forgot password?' }));
    await user.type(email(), 'ada@varnel.example');
    await user.click(screen.getByRole('button', { name: 'Send reset link' }));
    expect(await screen.findByRole(role)).toHaveTextContent(text);
    expect(services.requestPasswordReset).toHaveBeenCalledWith('ada@varnel.example');
    expect(screen.getByRole('button', { name: 'Send reset link' })).toBeEnabled();
    // A refusal hands the focus to the address to correct.
    if (role === 'alert') expect(email()).toHaveFocus();
  });

  it('shows "Sending…" while the request runs', async () => {
    const pending = deferred<string | null>();
    const { user } = show({ reset: () => pending.promise });
    await user.click(screen.getByRole('button', { name: 'Forgot password?' }));
    await user.type(email(), 'ada@varnel.example');
    await user.click(screen.getByRole('button', { name: 'Send reset link' }));
    expect(screen.getByRole('button', { name: 'Sending\u2026' })).toBeDisabled();
    await act(async () => pending.resolve(null));
  });
});

describe('the return from single sign-on', () => {
  const address = 'http://127.0.0.1:5080/recordings?x=1&sso=';
  const failed = (message: string): SsoReturnOutcome => ({ kind: 'failed', message });
  const cases: Array<[string, 'success' | 'error', () => Promise<SsoReturnOutcome>, boolean, string | null]> = [
    ['success with a session opens the console', 'success', async () => ({ kind: 'signed-in' }), true, null],
    [
      'success without a session shows why',
      'success',
      async () => failed('Single sign-on completed but the session could not be established. Please try again.'),
      false,
      'Single sign-on completed but the session could not be established. Please try again.',
    ],
    [
      'a refresh that cannot reach the service counts as no session',
      'success',
      () => Promise.reject(new TypeError('Failed to fetch')),
      false,
      'Single sign-on completed but the session could not be established. Please try again.',
    ],
    [
      'error shows its text',
      'error',
      async () => failed('Single sign-on did not complete. Please try again or use your password.'),
      false,
      'Single sign-on did not complete. Please try again or use your password.',
    ],
  ];
  it.each(cases)('%s', async (_name, sso, outcome, signedIn, text) => {
    const { services, onSignedIn } = show({ address: address + sso, ssoReturn: outcome });
    await waitFor(() => expect(services.replaceAddress).toHaveBeenCalledWith('/recordings?x=1'));
    await waitFor(() => expect(services.loadSsoConnections).toHaveBeenCalled());
    expect(services.completeSsoReturn).toHaveBeenCalledTimes(1);
    expect(services.completeSsoReturn).toHaveBeenCalledWith(sso);
    expect(onSignedIn).toHaveBeenCalledTimes(signedIn ? 1 : 0);
    if (text) expect(await screen.findByRole('alert')).toHaveTextContent(text);
    else expect(screen.getByRole('alert')).toBeEmptyDOMElement();
  });

  it('the submit button is busy while a successful return is being finished', async () => {
    const pending = deferred<SsoReturnOutcome>();
    const { services } = show({ address: address + 'success', ssoReturn: () => pending.promise });
    expect(screen.getByRole('button', { name: 'Signing in\u2026' })).toBeDisabled();
    await act(async () => pending.resolve({ kind: 'failed', message: 'No session.' }));
    expect(screen.getByRole('button', { name: 'Sign In' })).toBeEnabled();
    expect(services.loadSsoConnections).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['no sso', 'http://127.0.0.1:5080/?x=1'],
    ['an unknown sso value', 'http://127.0.0.1:5080/?sso=maybe'],
  ])('%s leaves the address alone and finishes nothing', async (_name, start) => {
    const { services } = show({ address: start });
    await waitFor(() => expect(services.loadSsoConnections).toHaveBeenCalledTimes(1));
    expect(services.completeSsoReturn).not.toHaveBeenCalled();
    expect(services.replaceAddress).not.toHaveBeenCalled();
  });
});

describe('single sign-on buttons', () => {
  const connections = [
    { id: 'g', displayName: 'Google Workspace' },
    { id: 'm', displayName: 'Microsoft Entra ID' },
    { id: 'o', displayName: 'Okta' },
  ];

  it('one button per connection with its mark and spoken label', async () => {
    show({ connections });
    expect(await screen.findByText('or continue with')).toBeInTheDocument();
    const marks = connections.map(
      (c) =>
        screen.getByRole('button', { name: `Continue with ${isolateName(c.displayName)}` }).querySelector('svg')
          ?.dataset.mark,
    );
    expect(marks).toEqual(['google', 'microsoft', 'shield']);
  });

  it('no connections, no divider', async () => {
    const { services } = show({ connections: [] });
    await waitFor(() => expect(services.loadSsoConnections).toHaveBeenCalled());
    expect(screen.queryByText('or continue with')).toBeNull();
  });

  it('a start opens the provider and keeps the buttons disabled', async () => {
    const { user, services } = show({ connections, startSso: async () => 'https://idp.example/go' });
    await user.click(await screen.findByRole('button', { name: `Continue with ${isolateName('Okta')}` }));
    await waitFor(() => expect(services.navigate).toHaveBeenCalledWith('https://idp.example/go'));
    expect(services.startSso).toHaveBeenCalledWith('o');
    for (const c of connections) {
      expect(screen.getByRole('button', { name: `Continue with ${isolateName(c.displayName)}` })).toBeDisabled();
    }
  });

  it.each([
    ['the raised message', new Error('Connection disabled.'), 'Connection disabled.'],
    ['the fallback text', new Error(''), 'Could not start single sign-on.'],
  ])('a refused start shows %s and enables the buttons again', async (_name, failure, text) => {
    const { user, services } = show({ connections, startSso: () => Promise.reject(failure) });
    await user.click(await screen.findByRole('button', { name: `Continue with ${isolateName('Google Workspace')}` }));
    expect(await screen.findByRole('alert')).toHaveTextContent(text);
    expect(services.navigate).not.toHaveBeenCalled();
    expect(screen.getByRole('button', { name: `Continue with ${isolateName('Google Workspace')}` })).toBeEnabled();
  });

  it('the buttons are disabled while a sign-in runs', async () => {
    const pending = deferred<SharedSignInResult>();
    const { user } = show({ connections, signIn: () => pending.promise });
    await screen.findByText('or continue with');
    await user.type(email(), 'a@b.example');
    await user.type(password(), 'pw');
    await user.click(screen.getByRole('button', { name: 'Sign In' }));
    expect(screen.getByRole('button', { name: `Continue with ${isolateName('Okta')}` })).toBeDisabled();
    await act(async () => pending.reject(new Error('x')));
    expect(screen.getByRole('button', { name: `Continue with ${isolateName('Okta')}` })).toBeEnabled();
  });
});
