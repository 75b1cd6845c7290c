import '@testing-library/jest-dom/vitest';
import { act, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeAll, describe, expect, it, vi } from 'vitest';
import { ConsoleApp, loadShellFrame } from './console-app';
import { createFlag } from '../../core/admin-session';
import type { OwnAccount } from '../../core/own-account';
import type { ConsoleServices, ObservableFlag } from './console-services';
import type { SignInServices } from '../sign-in/sign-in-services';
import { fakeShellServices, memoryAddressBar } from '../shell/fake-shell-services';
import { loadPageViews } from '../pages/page-manifest';

// The signed-in console opens on a lazily loaded page: its code is loaded here,
// once, and not inside the first test that draws it.
beforeAll(() => Promise.all([loadShellFrame(), loadPageViews()]));

const ada: OwnAccount = { displayName: 'Ada Lovelace', email: 'ada@varnel.example', role: 'SuperAdministrator' };

const flag = (): ObservableFlag => createFlag();

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

interface Options {
  hadSession?: boolean;
  loadOwnAccount?: () => Promise<OwnAccount>;
  signIn?: SignInServices['signInFromSharedForm'];
  signOut?: () => Promise<void>;
  archiver?: { start: () => Promise<void>; stop: () => void } | null;
}

function fakeConsole(options: Options = {}) {
  let hadSession = options.hadSession ?? false;
  let handler: (() => void) | null = null;
  const signIn: SignInServices = {
    signInFromSharedForm: vi.fn(options.signIn ?? (async () => 'admin' as const)),
    requestPasswordReset: vi.fn(async () => null),
    loadSsoConnections: vi.fn(async () => []),
    startSso: vi.fn(async () => 'https://idp.example'),
    completeSsoReturn: vi.fn(async () => ({ kind: 'none' as const })),
    readRememberedEmail: () => null,
    writeRememberedEmail: vi.fn(),
    currentAddress: () => 'http://127.0.0.1:5080/',
    replaceAddress: vi.fn(),
    navigate: vi.fn(),
    demoRequestUrl: '',
  };
  const services = {
    signIn,
    readHadSession: () => hadSession,
    clearHadSession: vi.fn(() => {
      hadSession = false;
    }),
    loadOwnAccount: vi.fn(options.loadOwnAccount ?? (async () => ada)),
    setUnauthorisedHandler: vi.fn((next: (() => void) | null) => {
      handler = next;
    }),
    signOut: vi.fn(options.signOut ?? (async () => undefined)),
    roleLabel: (role: string) => (role === 'SuperAdministrator' ? 'Super Administrator' : role),
    sessionExpired: flag(),
    loadShell: async () => fakeShellServices().services,
    address: memoryAddressBar('/').bar,
    archiver: options.archiver ?? null,
  } satisfies ConsoleServices;
  return {
    services,
    runUnauthorisedHandler: () => act(() => handler?.()),
    handlerRegistered: () => handler !== null,
    hadSession: () => hadSession,
  };
}

const profileButton = () => screen.getByRole('button', { name: 'Ada Lovelace, Super Administrator' });
const signedIn = () => screen.findByRole('button', { name: 'Ada Lovelace, Super Administrator' });

async function chooseSignOut(user: ReturnType<typeof userEvent.setup>) {
  await user.click(await signedIn());
  await user.click(screen.getByRole('button', { name: 'Sign Out' }));
}

describe('starting the console', () => {
  it('without the hadSession flag the sign-in screen shows at once and the account is not asked for', async () => {
    const fake = fakeConsole({ hadSession: false });
    render(<ConsoleApp services={fake.services} />);
    expect(await screen.findByRole('heading', { name: 'Welcome back' })).toBeInTheDocument();
    expect(fake.services.loadOwnAccount).not.toHaveBeenCalled();
  });

  it('while the check runs only the empty background shows, then the console', async () => {
    const account = deferred<OwnAccount>();
    const fake = fakeConsole({ hadSession: true, loadOwnAccount: () => account.promise });
    const { container } = render(<ConsoleApp services={fake.services} />);
    expect(container.querySelector('.vt-console-checking')).toBeInTheDocument();
    expect(container).not.toHaveTextContent(/\S/);
    await act(async () => account.resolve(ada));
    expect(profileButton()).toHaveTextContent('Ada Lovelace');
    expect(profileButton()).toHaveTextContent('Super Administrator');
    await userEvent.setup().click(profileButton());
    expect(screen.getByRole('button', { name: 'Sign Out' })).toBeInTheDocument();
  });

  it('a failed restore clears the flag and shows the sign-in screen without a notice', async () => {
    const fake = fakeConsole({ hadSession: true, loadOwnAccount: () => Promise.reject(new Error('offline')) });
    render(<ConsoleApp services={fake.services} />);
    expect(await screen.findByRole('heading', { name: 'Welcome back' })).toBeInTheDocument();
    expect(fake.hadSession()).toBe(false);
    expect(screen.getByRole('status')).toBeEmptyDOMElement();
  });

  it('a refused refresh during the restore shows the session-expired notice and clears the flag', async () => {
    const fake = fakeConsole({ hadSession: true });
    fake.services.loadOwnAccount.mockImplementation(async () => {
      // The request function runs the handler before the failing call returns.
      await fake.runUnauthorisedHandler();
      throw new Error('Failed to load your account.');
    });
    render(<ConsoleApp services={fake.services} />);
    expect(await screen.findByRole('status')).toHaveTextContent('Your session expired \u2014 please sign in again.');
    expect(fake.hadSession()).toBe(false);
  });
});

describe('the unauthorised handler', () => {
  it('is registered while the console exists and removed when it goes', () => {
    const fake = fakeConsole();
    const { unmount } = render(<ConsoleApp services={fake.services} />);
    expect(fake.handlerRegistered()).toBe(true);
    unmount();
    expect(fake.handlerRegistered()).toBe(false);
  });

  it('returns a signed-in console to the sign-in screen with the notice; signing in clears it', async () => {
    const fake = fakeConsole({ hadSession: true });
    render(<ConsoleApp services={fake.services} />);
    await signedIn();
    await fake.runUnauthorisedHandler();
    expect(screen.getByRole('status')).toHaveTextContent('Your session expired \u2014 please sign in again.');
    expect(fake.hadSession()).toBe(false);
    expect(fake.services.sessionExpired.getSnapshot()).toBe(true);

    const user = userEvent.setup();
    await user.type(screen.getByLabelText('Email address'), 'ada@varnel.example');
    await user.type(screen.getByLabelText('Password'), 'pw');
    await user.click(screen.getByRole('button', { name: 'Sign In' }));
    expect(await signedIn()).toBeInTheDocument();
    expect(fake.services.sessionExpired.getSnapshot()).toBe(false);
  });

  it('an account answer that arrives after the session ended is dropped', async () => {
    const account = deferred<OwnAccount>();
    const fake = fakeConsole({ hadSession: true, loadOwnAccount: () => account.promise });
    render(<ConsoleApp services={fake.services} />);
    await fake.runUnauthorisedHandler();
    await act(async () => account.resolve(ada));
    expect(screen.queryByRole('button', { name: 'Ada Lovelace, Super Administrator' })).toBeNull();
    expect(screen.getByRole('heading', { name: 'Welcome back' })).toBeInTheDocument();
  });
});

describe('signing in and out', () => {
  it('a sign-in from the screen loads the own account and shows name and role', async () => {
    const fake = fakeConsole();
    render(<ConsoleApp services={fake.services} />);
    const user = userEvent.setup();
    await user.type(await screen.findByLabelText('Email address'), 'ada@varnel.example');
    await user.type(screen.getByLabelText('Password'), 'pw');
    await user.click(screen.getByRole('button', { name: 'Sign In' }));
    expect(await signedIn()).toBeInTheDocument();
    expect(fake.services.loadOwnAccount).toHaveBeenCalledTimes(1);
  });

  it('Sign Out waits for the service, then shows the sign-in screen without a notice', async () => {
    const answered = deferred<void>();
    const fake = fakeConsole({ hadSession: true, signOut: () => answered.promise });
    render(<ConsoleApp services={fake.services} />);
    const user = userEvent.setup();
    await chooseSignOut(user);
    expect(profileButton()).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Sign Out' })).toBeDisabled();
    await act(async () => answered.resolve());
    expect(await screen.findByRole('heading', { name: 'Welcome back' })).toBeInTheDocument();
    expect(screen.getByRole('status')).toBeEmptyDOMElement();
  });

  it('a sign-out without an answer keeps the session and says so', async () => {
    const fake = fakeConsole({ hadSession: true, signOut: () => Promise.reject(new TypeError('Failed to fetch')) });
    render(<ConsoleApp services={fake.services} />);
    const user = userEvent.setup();
    await chooseSignOut(user);
    expect(await screen.findByRole('alert')).toHaveTextContent('Could not reach the service to sign out.');
    expect(profileButton()).toBeInTheDocument();
    await waitFor(() => expect(screen.getByRole('button', { name: 'Sign Out' })).toBeEnabled());
  });
});

// The archiver starts and stops in an effect, which runs just after the frame it belongs to shows.
describe('the media archiver inside the desktop host', () => {
  const archiverFake = () => ({ start: vi.fn(async () => undefined), stop: vi.fn() });

  it('starts once a restored session is signed in and stops at Sign Out', async () => {
    const archiver = archiverFake();
    const fake = fakeConsole({ hadSession: true, archiver });
    render(<ConsoleApp services={fake.services} />);
    await signedIn();
    await waitFor(() => expect(archiver.start).toHaveBeenCalledTimes(1));
    expect(archiver.stop).not.toHaveBeenCalled();
    await chooseSignOut(userEvent.setup());
    expect(await screen.findByRole('heading', { name: 'Welcome back' })).toBeInTheDocument();
    await waitFor(() => expect(archiver.stop).toHaveBeenCalledTimes(1));
    expect(archiver.start).toHaveBeenCalledTimes(1);
  });

  it('does not start on the sign-in screen, and starts after signing in', async () => {
    const archiver = archiverFake();
    const fake = fakeConsole({ hadSession: false, archiver });
    const user = userEvent.setup();
    render(<ConsoleApp services={fake.services} />);
    await user.type(await screen.findByLabelText('Email address'), 'ada@varnel.example');
    expect(archiver.start).not.toHaveBeenCalled();
    await user.type(screen.getByLabelText('Password'), 'pw');
    await user.click(screen.getByRole('button', { name: 'Sign In' }));
    await signedIn();
    await waitFor(() => expect(archiver.start).toHaveBeenCalledTimes(1));
  });

  it('stops when the session expires', async () => {
    const archiver = archiverFake();
    const fake = fakeConsole({ hadSession: true, archiver });
    render(<ConsoleApp services={fake.services} />);
    await signedIn();
    await fake.runUnauthorisedHandler();
    await waitFor(() => expect(archiver.stop).toHaveBeenCalledTimes(1));
  });
});
