// Shown while the account still has its temporary password: the employee picks their own.
import { useEffect, useId, useRef, useState, type FormEvent } from 'react';
import { errorMessage } from '../../core/api-error';
import { SignInMessages, SignInScene } from '../../core/views/sign-in-scene';
import type { EmployeeProfile } from '../employee-session/employee-profile';
import type { EmployeeSession } from '../employee-session/employee-session';
import { passwordChoiceProblem, type PasswordChoice, type PasswordChoiceField } from './password-choice-rules';
import '../portal.css';

export const PASSWORD_UPDATE_FAILED = 'Could not update your password.';

interface Props {
  session: Pick<EmployeeSession, 'changePassword'>;
  /** The profile as it stands after the change; it replaces the held one. */
  onProfile(profile: EmployeeProfile): void;
  onSignOut(): void;
}

const FIELDS: { name: PasswordChoiceField; label: string; placeholder: string; autoComplete: string }[] = [
  {
    name: 'temporary',
    label: 'Temporary password',
    placeholder: 'The one you were given',
    autoComplete: 'current-password',
  },
  { name: 'next', label: 'New password', placeholder: 'At least 12 characters', autoComplete: 'new-password' },
  {
    name: 'confirmation',
    label: 'Confirm new password',
    placeholder: 'Repeat your new password',
    autoComplete: 'new-password',
  },
];

export function PasswordChoiceScreen({ session, onProfile, onSignOut }: Props) {
  const [choice, setChoice] = useState<PasswordChoice>({ temporary: '', next: '', confirmation: '' });
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const inputs = useRef<Partial<Record<PasswordChoiceField, HTMLInputElement | null>>>({});
  const mounted = useRef(true);
  const ids = useId();

  useEffect(() => {
    mounted.current = true;
    inputs.current.temporary?.focus();
    return () => {
      mounted.current = false;
    };
  }, []);

  async function submit(event: FormEvent) {
    event.preventDefault();
    if (busy) return;
    const problem = passwordChoiceProblem(choice);
    if (problem) {
      setError(problem.text);
      inputs.current[problem.field]?.focus();
      return;
    }
    setBusy(true);
    setError(null);
    try {
      const profile = await session.changePassword(choice.temporary, choice.next);
      if (mounted.current) onProfile(profile);
    } catch (failure) {
      if (!mounted.current) return;
      setError(errorMessage(failure, PASSWORD_UPDATE_FAILED));
      inputs.current.temporary?.focus();
    } finally {
      if (mounted.current) setBusy(false);
    }
  }

  const headingId = `${ids}-heading`;

  return (
    <SignInScene labelledBy={headingId}>
      <h1 id={headingId}>Choose your password</h1>
      <p className="vt-signin-subheading">
        Your account was set up with a temporary password. Pick your own to continue.
      </p>
      <form className="vt-signin-form" onSubmit={submit}>
        {FIELDS.map((field) => (
          <div className="vt-signin-field" key={field.name}>
            <label htmlFor={`${ids}-${field.name}`}>{field.label}</label>
            <input
              ref={(element) => {
                inputs.current[field.name] = element;
              }}
              id={`${ids}-${field.name}`}
              name={field.name}
              type="password"
              autoComplete={field.autoComplete}
              placeholder={field.placeholder}
              value={choice[field.name]}
              onChange={(event) => {
                const value = event.target.value;
                setChoice((current) => ({ ...current, [field.name]: value }));
              }}
            />
          </div>
        ))}
        <SignInMessages notice={null} error={error} />
        <button type="submit" className="vt-signin-submit" disabled={busy}>
          {busy ? 'Saving\u2026' : 'Set password & continue'}
        </button>
      </form>
      <div className="vt-portal-switch">
        <p>
          <button type="button" className="vt-signin-link" onClick={onSignOut}>
            Sign out
          </button>
        </p>
      </div>
    </SignInScene>
  );
}
