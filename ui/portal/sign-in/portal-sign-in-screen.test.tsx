import '@testing-library/jest-dom/vitest';
import { render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { ok, status, type Route } from '../../core/testing/fake-fetch';
import { activeProfile as profile, employeeRig } from '../testing/employee-rig';
import { EMPLOYEE_TOKEN_KEY } from '../employee-session/employee-session';
import { PortalSignInScreen, type SignInCalls } from './portal-sign-in-screen';

function show(routes: Record<string, Route | Route[]> = {}) {
  const r = employeeRig(routes);
  return showWith(r.session, { calls: r.calls, token: () => r.map.get(EMPLOYEE_TOKEN_KEY) ?? null });
}

function showWith<T>(session: SignInCalls, extra: T) {
  const onSignedIn = vi.fn();
  render(<PortalSignInScreen session={session} onSignedIn={onSignedIn} />);
  return { ...extra, onSignedIn, user: userEvent.setup() };
}

const field = (label: string) => screen.getByLabelText(label);
const fieldLabels = () =>
  Array.from(document.querySelectorAll('.vt-signin-field label')).map((label) => label.textContent);
const information = () => document.querySelector('[role="status"]');
const alert = () => document.querySelector('[role="alert"]');

function deferred() {
  let resolve!: (response: Response) => void;
  const promise = new Promise<Response>((res) => (resolve = res));
  return { promise, resolve };
}

describe('the three modes', () => {
  it.each([
    {
      mode: 'login',
      reach: [] as string[],
      subtitle: 'Sign in to your workspace',
      fields: ['Email', 'Password'],
      submit: 'Sign In',
      passwordPlaceholder: '\u2022'.repeat(12),
      links: ['Forgot your password?', 'Register'],
      footer: /New here\?\s+Register/,
    },
    {
      mode: 'register',
      reach: ['Register'],
      subtitle: 'Register with your workstation code',
      fields: ['Full name', 'Email', 'Password', 'Workstation code', 'Job title (optional)'],
      submit: 'Create Account',
      passwordPlaceholder: 'At least 12 characters',
      links: ['Sign in'],
      footer: /Already have an account\?\s+Sign in/,
    },
    {
      mode: 'forgot',
      reach: ['Forgot your password?'],
      subtitle: 'We\u2019ll email you a reset link',
      fields: ['Email'],
      submit: 'Send reset link',
      passwordPlaceholder: null,
      links: ['Sign in'],
      footer: /Remembered it\?\s+Sign in/,
    },
  ])('$mode shows its subtitle, fields, button and links', async (c) => {
    const { user } = show();
    for (const link of c.reach) await user.click(screen.getByRole('button', { name: link }));
    expect(screen.getByRole('heading', { level: 1 })).toHaveTextContent('Employee Portal');
    expect(screen.getByText(c.subtitle)).toBeInTheDocument();
    expect(fieldLabels()).toEqual(c.fields);
    expect(screen.getByRole('button', { name: c.submit })).toHaveAttribute('type', 'submit');
    const linkNames = screen
      .getAllByRole('button')
      .filter((b) => b.getAttribute('type') === 'button')
      .map((b) => b.textContent);
    expect(linkNames).toEqual(c.links);
    expect(document.querySelector('.vt-portal-switch')?.textContent).toMatch(c.footer);
    if (c.passwordPlaceholder) expect(field('Password')).toHaveAttribute('placeholder', c.passwordPlaceholder);
    expect(field(c.fields[0]!)).toHaveFocus();
  });

  it('register mode explains the workstation code and offers the placeholders', async () => {
    const { user } = show();
    await user.click(screen.getByRole('button', { name: 'Register' }));
    expect(field('Workstation code')).toHaveAttribute('placeholder', 'e.g. VM-0042');
    expect(field('Workstation code')).toHaveAccessibleDescription(
      'The code your administrator gave you for your machine.',
    );
    expect(field('Job title (optional)')).toHaveAttribute('placeholder', 'Frontend Engineer');
    expect(field('Full name')).toHaveAttribute('autocomplete', 'name');
    expect(field('Email')).toHaveAttribute('autocomplete', 'username');
    expect(field('Password')).toHaveAttribute('type', 'password');
  });

  it('switching modes keeps every typed value and clears the error and information texts', async () => {
    const { user } = show({
      'POST /api/employee/auth/register': status(400, { message: 'Unknown workstation code.' }),
      'POST /api/employee/auth/forgot-password': ok({ message: 'Check your inbox.' }),
    });
    await user.click(screen.getByRole('button', { name: 'Register' }));
    await user.type(field('Full name'), 'Nia Holt');
    await user.type(field('Email'), 'nia@x.test');
    await user.type(field('Password'), 'secret words');
    await user.type(field('Workstation code'), 'VM-9');
    await user.type(field('Job title (optional)'), 'Designer');
    await user.click(screen.getByRole('button', { name: 'Create Account' }));
    await waitFor(() => expect(alert()).toHaveTextContent('Unknown workstation code.'));

    await user.click(screen.getByRole('button', { name: 'Sign in' }));
    expect(alert()).toHaveTextContent('');
    expect(field('Email')).toHaveValue('nia@x.test');
    expect(field('Password')).toHaveValue('secret words');

    await user.click(screen.getByRole('button', { name: 'Forgot your password?' }));
    await user.click(screen.getByRole('button', { name: 'Send reset link' }));
    // The reset request answers into login mode with its message.
    await waitFor(() => expect(information()).toHaveTextContent('Check your inbox.'));
    expect(screen.getByRole('button', { name: 'Sign In' })).toBeInTheDocument();

    await user.click(screen.getByRole('button', { name: 'Register' }));
    expect(information()).toHaveTextContent('');
    expect(field('Full name')).toHaveValue('Nia Holt');
    expect(field('Workstation code')).toHaveValue('VM-9');
    expect(field('Job title (optional)')).toHaveValue('Designer');
  });
});

describe('signing in', () => {
  it('sends the trimmed e-mail and the password as typed, stores the token and hands over the profile', async () => {
    const r = show({ 'POST /api/employee/auth/login': ok({ accessToken: 'tok', employee: profile }) });
    await r.user.type(field('Email'), '  nia@x.test ');
    await r.user.type(field('Password'), ' pass word ');
    await r.user.click(screen.getByRole('button', { name: 'Sign In' }));
    await waitFor(() => expect(r.onSignedIn).toHaveBeenCalledWith(profile));
    expect(r.calls[0]?.body).toEqual({ email: 'nia@x.test', password: ' pass word ' });
    expect(r.token()).toBe('tok');
  });

  it('reads "Please wait…" and is disabled while the call runs, and takes no second submit', async () => {
    const answer = deferred();
    const r = show({ 'POST /api/employee/auth/login': () => answer.promise });
    await r.user.type(field('Email'), 'nia@x.test');
    await r.user.click(screen.getByRole('button', { name: 'Sign In' }));
    const busy = screen.getByRole('button', { name: 'Please wait\u2026' });
    expect(busy).toBeDisabled();
    await r.user.type(field('Password'), '{Enter}');
    expect(r.calls).toHaveLength(1);
    answer.resolve(new Response(JSON.stringify({ message: 'Nope.' }), { status: 401 }));
    await waitFor(() => expect(screen.getByRole('button', { name: 'Sign In' })).toBeEnabled());
    expect(alert()).toHaveTextContent('Nope.');
  });

  it.each([
    [
      'a pending account',
      status(403, { message: 'Your account is waiting for approval.' }),
      'Your account is waiting for approval.',
    ],
    ['too many attempts', status(429), 'Too many attempts. Please wait a minute and try again.'],
    ['a refusal without a message', status(401), 'Sign in failed.'],
  ])('%s shows its text as an alert and keeps the focus in the form', async (_name, route, text) => {
    const r = show({ 'POST /api/employee/auth/login': route });
    await r.user.type(field('Email'), 'nia@x.test');
    await r.user.type(field('Password'), 'pw{Enter}');
    await waitFor(() => expect(alert()).toHaveTextContent(text));
    expect(r.onSignedIn).not.toHaveBeenCalled();
    expect(field('Password')).toHaveFocus();
  });

  it('a failure that carries no message reads "Something went wrong."', async () => {
    const failing: SignInCalls = {
      signIn: () => Promise.reject(new Error('')),
      register: () => Promise.reject(null),
      requestPasswordReset: () => Promise.reject(undefined),
    };
    const r = showWith(failing, {});
    for (const [link, submit] of [
      [null, 'Sign In'],
      ['Register', 'Create Account'],
      ['Sign in', null],
      ['Forgot your password?', 'Send reset link'],
    ] as const) {
      if (link) await r.user.click(screen.getByRole('button', { name: link }));
      if (!submit) continue;
      await r.user.click(screen.getByRole('button', { name: submit }));
      await waitFor(() => expect(alert()).toHaveTextContent('Something went wrong.'));
    }
  });
});

describe('registering', () => {
  it.each([
    ['with a job title', '  Designer ', { jobTitle: 'Designer' }],
    ['with an empty job title, leaving it out', '', {}],
    ['with a job title of spaces, leaving it out', '   ', {}],
  ])('%s', async (_name, jobTitle, sentTitle) => {
    const r = show({ 'POST /api/employee/auth/register': ok({ message: 'Waiting for approval.' }) });
    await r.user.click(screen.getByRole('button', { name: 'Register' }));
    await r.user.type(field('Full name'), ' Nia Holt ');
    await r.user.type(field('Email'), ' nia@x.test ');
    await r.user.type(field('Password'), ' twelve chars ');
    await r.user.type(field('Workstation code'), ' VM-0042 ');
    if (jobTitle) await r.user.type(field('Job title (optional)'), jobTitle);
    await r.user.click(screen.getByRole('button', { name: 'Create Account' }));

    await waitFor(() => expect(information()).toHaveTextContent('Waiting for approval.'));
    expect(r.calls[0]?.body).toStrictEqual({
      email: 'nia@x.test',
      password: ' twelve chars ',
      displayName: 'Nia Holt',
      vmCode: 'VM-0042',
      ...sentTitle,
    });
    // Back to login with the address kept and the password emptied; nobody is signed in.
    expect(screen.getByRole('button', { name: 'Sign In' })).toBeInTheDocument();
    expect(field('Email')).toHaveValue('nia@x.test');
    expect(field('Password')).toHaveValue('');
    expect(r.onSignedIn).not.toHaveBeenCalled();
    expect(r.token()).toBeNull();
  });

  it('a refused registration stays in register mode with every value', async () => {
    const r = show({ 'POST /api/employee/auth/register': status(409, { message: 'That e-mail is taken.' }) });
    await r.user.click(screen.getByRole('button', { name: 'Register' }));
    await r.user.type(field('Email'), 'nia@x.test');
    await r.user.type(field('Password'), 'twelve chars');
    await r.user.click(screen.getByRole('button', { name: 'Create Account' }));
    await waitFor(() => expect(alert()).toHaveTextContent('That e-mail is taken.'));
    expect(screen.getByRole('button', { name: 'Create Account' })).toBeEnabled();
    expect(field('Password')).toHaveValue('twelve chars');
  });
});

describe('asking for a reset link', () => {
  it('sends the trimmed e-mail, shows the answer and returns to login', async () => {
    const r = show({
      'POST /api/employee/auth/forgot-password': ok({ message: 'If it exists, a link is on its way.' }),
    });
    await r.user.click(screen.getByRole('button', { name: 'Forgot your password?' }));
    await r.user.type(field('Email'), ' nia@x.test{Enter}');
    await waitFor(() => expect(information()).toHaveTextContent('If it exists, a link is on its way.'));
    expect(r.calls[0]?.body).toEqual({ email: 'nia@x.test' });
    expect(screen.getByText('Sign in to your workspace')).toBeInTheDocument();
  });

  it('a refusal stays in forgot mode with the e-mail focused', async () => {
    const r = show({ 'POST /api/employee/auth/forgot-password': status(500) });
    await r.user.click(screen.getByRole('button', { name: 'Forgot your password?' }));
    await r.user.type(field('Email'), 'nia@x.test{Enter}');
    await waitFor(() => expect(alert()).toHaveTextContent('Could not start a password reset.'));
    expect(screen.getByRole('button', { name: 'Send reset link' })).toBeInTheDocument();
    expect(field('Email')).toHaveFocus();
  });
});
