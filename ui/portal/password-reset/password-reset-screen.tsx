// Completes a reset from an e-mailed link. The service decides what a good password is; only a
// mistyped confirmation is caught here.
import { useEffect, useId, useRef, useState, type FormEvent, type MouseEvent } from 'react';
import { errorMessage } from '../../core/api-error';
import { SignInMessages, SignInScene } from '../../core/views/sign-in-scene';
import { PASSWORD_RESET_FAILED, type EmployeeSession } from '../employee-session/employee-session';
import { PASSWORDS_DIFFER } from '../password-choice/password-choice-rules';
import '../portal.css';

export const PASSWORD_RESET_DONE = 'Your password has been reset. You can now sign in with your new password.';

interface Props {
  session: Pick<EmployeeSession, 'resetPassword'>;
  resetToken: string;
  /** The portal's address without the query: loading it starts the portal afresh. */
  signInAddress: string;
  navigate(address: string): void;
}

export function PasswordResetScreen({ session, resetToken, signInAddress, navigate }: Props) {
  const [password, setPassword] = useState('');
  const [confirmation, setConfirmation] = useState('');
  const [busy, setBusy] = useState(false);
  const [done, setDone] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const passwordRef = useRef<HTMLInputElement>(null);
  const confirmationRef = useRef<HTMLInputElement>(null);
  const goRef = useRef<HTMLButtonElement>(null);
  const mounted = useRef(true);
  const ids = useId();

  useEffect(() => {
    mounted.current = true;
    passwordRef.current?.focus();
    return () => {
      mounted.current = false;
    };
  }, []);

  // The form is gone once the password is set; the way on takes the focus.
  useEffect(() => {
    if (done) goRef.current?.focus();
  }, [done]);

  async function submit(event: FormEvent) {
    event.preventDefault();
    if (busy) return;
    if (password !== confirmation) {
      setError(PASSWORDS_DIFFER);
      confirmationRef.current?.focus();
      return;
    }
    setBusy(true);
    setError(null);
    try {
      await session.resetPassword(resetToken, password);
      if (mounted.current) setDone(true);
    } catch (failure) {
      if (!mounted.current) return;
      setError(errorMessage(failure, PASSWORD_RESET_FAILED));
      passwordRef.current?.focus();
    } finally {
      if (mounted.current) setBusy(false);
    }
  }

  function backToSignIn(event: MouseEvent) {
    event.preventDefault();
    navigate(signInAddress);
  }

  const headingId = `${ids}-heading`;

  return (
    <SignInScene labelledBy={headingId}>
      <h1 id={headingId}>Set a new password</h1>
      {done ? (
        <div className="vt-portal-done">
          <SignInMessages notice={PASSWORD_RESET_DONE} error={null} />
          <button ref={goRef} type="button" className="vt-signin-submit" onClick={() => navigate(signInAddress)}>
            Go to sign in
          </button>
        </div>
      ) : (
        <>
          <form className="vt-signin-form" onSubmit={submit}>
            <div className="vt-signin-field">
              <label htmlFor={`${ids}-password`}>New password</label>
              <input
                ref={passwordRef}
                id={`${ids}-password`}
                name="newPassword"
                type="password"
                autoComplete="new-password"
                placeholder="At least 12 characters"
                value={password}
                onChange={(event) => setPassword(event.target.value)}
              />
            </div>
            <div className="vt-signin-field">
              <label htmlFor={`${ids}-confirmation`}>Confirm new password</label>
              <input
                ref={confirmationRef}
                id={`${ids}-confirmation`}
                name="confirmation"
                type="password"
                autoComplete="new-password"
                placeholder="Re-enter it"
                value={confirmation}
                onChange={(event) => setConfirmation(event.target.value)}
              />
            </div>
            <SignInMessages notice={null} error={error} />
            <button type="submit" className="vt-signin-submit" disabled={busy}>
              {busy ? 'Saving\u2026' : 'Set new password'}
            </button>
          </form>
          <div className="vt-portal-switch">
            <p>
              <a href={signInAddress} onClick={backToSignIn}>
                Back to sign in
              </a>
            </p>
          </div>
        </>
      )}
    </SignInScene>
  );
}
