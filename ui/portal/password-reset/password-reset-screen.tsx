// Completes a reset from an e-mailed link. The service decides what a good password is; only a
// mistyped confirmation is caught here.
import { useEffect, useId, useRef, useState, type FormEvent, type MouseEvent } from 'react';
import { useActionRunner } from '../../core/views/action-runner';
import { SignInField, SignInMessages, SignInScene, SignInSubmit } from '../../core/views/sign-in-scene';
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
  const [done, setDone] = useState(false);
  const runner = useActionRunner(PASSWORD_RESET_FAILED);
  const passwordRef = useRef<HTMLInputElement>(null);
  const confirmationRef = useRef<HTMLInputElement>(null);
  const goRef = useRef<HTMLButtonElement>(null);
  const ids = useId();

  // The form opens on the new password; once it is gone, the way on takes the focus.
  useEffect(() => (done ? goRef : passwordRef).current?.focus(), [done]);

  async function submit(event: FormEvent) {
    event.preventDefault();
    if (runner.busy) return;
    if (password !== confirmation) {
      runner.setError(PASSWORDS_DIFFER);
      confirmationRef.current?.focus();
      return;
    }
    const reset = await runner.run(async () => {
      await session.resetPassword(resetToken, password);
      setDone(true);
    });
    if (!reset) passwordRef.current?.focus();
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
            <SignInField
              ref={passwordRef}
              id={`${ids}-password`}
              label="New password"
              name="newPassword"
              type="password"
              autoComplete="new-password"
              placeholder="At least 12 characters"
              value={password}
              onChange={(event) => setPassword(event.target.value)}
            />
            <SignInField
              ref={confirmationRef}
              id={`${ids}-confirmation`}
              label="Confirm new password"
              name="confirmation"
              type="password"
              autoComplete="new-password"
              placeholder="Re-enter it"
              value={confirmation}
              onChange={(event) => setConfirmation(event.target.value)}
            />
            <SignInMessages notice={null} error={runner.error} />
            <SignInSubmit busy={runner.busy} label="Set new password" busyLabel={'Saving\u2026'} />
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
