import '@testing-library/jest-dom/vitest';
import { render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { ok, status, type Route } from '../../core/testing/fake-fetch';
import { employeeRig } from '../testing/employee-rig';
import { PasswordResetScreen } from './password-reset-screen';

function show(route: Route = ok({})) {
  const { session, calls } = employeeRig({ 'POST /api/employee/auth/reset-password': route });
  const navigate = vi.fn();
  render(
    <PasswordResetScreen session={session} resetToken="link-token" signInAddress="/employee" navigate={navigate} />,
  );
  return { calls, navigate, user: userEvent.setup() };
}

const password = () => screen.getByLabelText('New password');
const confirmation = () => screen.getByLabelText('Confirm new password');
const alert = () => document.querySelector('[role="alert"]');

describe('the password-reset screen', () => {
  it('shows its title without a subtitle, the placeholders and the new password focused', () => {
    show();
    expect(screen.getByRole('heading', { level: 1 })).toHaveTextContent('Set a new password');
    expect(document.querySelector('.vt-signin-subheading')).toBeNull();
    expect(password()).toHaveAttribute('placeholder', 'At least 12 characters');
    expect(confirmation()).toHaveAttribute('placeholder', 'Re-enter it');
    expect(password()).toHaveFocus();
  });

  it('refuses a mismatch without a call', async () => {
    const r = show();
    await r.user.type(password(), 'one');
    await r.user.type(confirmation(), 'two{Enter}');
    expect(alert()).toHaveTextContent('The two passwords do not match.');
    expect(confirmation()).toHaveFocus();
    expect(r.calls).toHaveLength(0);
  });

  it('sends any length with the link token, then offers the way to sign in', async () => {
    let answer!: (response: Response) => void;
    const r = show(() => new Promise<Response>((resolve) => (answer = resolve)));
    await r.user.type(password(), 'short');
    await r.user.type(confirmation(), 'short{Enter}');
    expect(await screen.findByRole('button', { name: 'Saving\u2026' })).toBeDisabled();
    answer(new Response('{}', { status: 200 }));
    await waitFor(() =>
      expect(
        screen.getByText('Your password has been reset. You can now sign in with your new password.'),
      ).toBeInTheDocument(),
    );
    expect(r.calls[0]?.body).toEqual({ token: 'link-token', newPassword: 'short' });
    expect(screen.queryByLabelText('New password')).toBeNull();
    const go = screen.getByRole('button', { name: 'Go to sign in' });
    await waitFor(() => expect(go).toHaveFocus());
    await r.user.click(go);
    expect(r.navigate).toHaveBeenCalledWith('/employee');
  });

  it.each([
    ['the service message', status(400, { message: 'This link has expired.' }), 'This link has expired.'],
    ['the call text without one', status(500), 'Could not reset your password.'],
  ])('a refusal shows %s and keeps the form', async (_name, route, text) => {
    const r = show(route);
    await r.user.type(password(), 'a new password');
    await r.user.type(confirmation(), 'a new password{Enter}');
    await waitFor(() => expect(alert()).toHaveTextContent(text));
    expect(screen.getByRole('button', { name: 'Set new password' })).toBeEnabled();
  });

  it('"Back to sign in" is a link to the address without the query', async () => {
    const r = show();
    const back = screen.getByRole('link', { name: 'Back to sign in' });
    expect(back).toHaveAttribute('href', '/employee');
    await r.user.click(back);
    expect(r.navigate).toHaveBeenCalledWith('/employee');
  });
});
