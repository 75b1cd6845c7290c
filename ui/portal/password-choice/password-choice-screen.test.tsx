import '@testing-library/jest-dom/vitest';
import { render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { ok, status, type Route } from '../../core/testing/fake-fetch';
import { activeProfile, employeeRig } from '../testing/employee-rig';
import { EMPLOYEE_TOKEN_KEY } from '../employee-session/employee-session';
import { PasswordChoiceScreen } from './password-choice-screen';

const changed = activeProfile;

function show(route: Route = ok(changed)) {
  const { session, calls } = employeeRig(
    { 'POST /api/employee/change-password': route },
    { [EMPLOYEE_TOKEN_KEY]: 'tok' },
  );
  const onProfile = vi.fn();
  const onSignOut = vi.fn();
  render(<PasswordChoiceScreen session={session} onProfile={onProfile} onSignOut={onSignOut} />);
  return { calls, onProfile, onSignOut, user: userEvent.setup() };
}

const temporary = () => screen.getByLabelText('Temporary password');
const next = () => screen.getByLabelText('New password');
const confirmation = () => screen.getByLabelText('Confirm new password');
const alert = () => document.querySelector('[role="alert"]');

async function fill(user: ReturnType<typeof userEvent.setup>, values: [string, string, string]) {
  for (const [input, value] of [
    [temporary(), values[0]],
    [next(), values[1]],
    [confirmation(), values[2]],
  ] as const) {
    if (value) await user.type(input, value);
  }
}

describe('the password-choice screen', () => {
  it('shows its title, subtitle, placeholders and the temporary password focused', () => {
    show();
    expect(screen.getByRole('heading', { level: 1 })).toHaveTextContent('Choose your password');
    expect(
      screen.getByText('Your account was set up with a temporary password. Pick your own to continue.'),
    ).toBeInTheDocument();
    expect(temporary()).toHaveAttribute('placeholder', 'The one you were given');
    expect(next()).toHaveAttribute('placeholder', 'At least 12 characters');
    expect(confirmation()).toHaveAttribute('placeholder', 'Repeat your new password');
    expect(temporary()).toHaveFocus();
    expect(screen.getByRole('button', { name: 'Set password & continue' })).toBeInTheDocument();
  });

  it.each([
    [
      'an empty temporary password',
      ['', 'a'.repeat(11), 'b'],
      'Enter the temporary password you were given.',
      temporary,
    ],
    [
      'an 11-character password',
      ['temp', 'a'.repeat(11), 'a'.repeat(11)],
      'Your new password must be at least 12 characters.',
      next,
    ],
    [
      'a confirmation that differs',
      ['temp', 'a'.repeat(12), 'b'.repeat(12)],
      'The two passwords do not match.',
      confirmation,
    ],
  ] as const)('%s is refused without a call, focusing the field to correct', async (_name, values, text, focused) => {
    const r = show();
    await fill(r.user, [...values]);
    await r.user.click(screen.getByRole('button', { name: 'Set password & continue' }));
    expect(alert()).toHaveTextContent(text);
    expect(focused()).toHaveFocus();
    expect(r.calls).toHaveLength(0);
  });

  it('a 12-character password goes out with the temporary one as the current password', async () => {
    const r = show();
    await fill(r.user, ['temp pass', 'a'.repeat(12), 'a'.repeat(12)]);
    await r.user.keyboard('{Enter}');
    await waitFor(() => expect(r.onProfile).toHaveBeenCalledWith(changed));
    expect(r.calls[0]?.body).toEqual({ currentPassword: 'temp pass', newPassword: 'a'.repeat(12) });
    expect(r.calls[0]?.headers.get('Authorization')).toBe('Bearer tok');
  });

  it('reads "Saving…" and is disabled while the change runs', async () => {
    let answer!: (response: Response) => void;
    const r = show(() => new Promise<Response>((resolve) => (answer = resolve)));
    await fill(r.user, ['temp', 'a'.repeat(12), 'a'.repeat(12)]);
    await r.user.keyboard('{Enter}');
    expect(screen.getByRole('button', { name: 'Saving\u2026' })).toBeDisabled();
    answer(new Response(JSON.stringify(changed), { status: 200 }));
    await waitFor(() => expect(r.onProfile).toHaveBeenCalled());
  });

  it.each([
    [
      'the service message',
      status(400, { message: 'The temporary password is wrong.' }),
      'The temporary password is wrong.',
    ],
    ['the call text without one', status(500), 'Failed to change your password.'],
  ])('a refused change shows %s', async (_name, route, text) => {
    const r = show(route);
    await fill(r.user, ['temp', 'a'.repeat(12), 'a'.repeat(12)]);
    await r.user.keyboard('{Enter}');
    await waitFor(() => expect(alert()).toHaveTextContent(text));
    expect(r.onProfile).not.toHaveBeenCalled();
    expect(screen.getByRole('button', { name: 'Set password & continue' })).toBeEnabled();
  });

  it('a failure without any message reads "Could not update your password."', async () => {
    const onProfile = vi.fn();
    render(
      <PasswordChoiceScreen
        session={{ changePassword: () => Promise.reject(new Error('')) }}
        onProfile={onProfile}
        onSignOut={() => undefined}
      />,
    );
    const user = userEvent.setup();
    await fill(user, ['temp', 'a'.repeat(12), 'a'.repeat(12)]);
    await user.keyboard('{Enter}');
    await waitFor(() => expect(alert()).toHaveTextContent('Could not update your password.'));
  });

  it('"Sign out" signs out', async () => {
    const r = show();
    await r.user.click(screen.getByRole('button', { name: 'Sign out' }));
    expect(r.onSignOut).toHaveBeenCalledTimes(1);
  });
});
