// Shown while the account still has its temporary password: the employee picks their own.
import { useEffect, useId, useRef, useState, type FormEvent } from 'react';
import { useActionRunner } from '../../core/views/action-runner';
import { SignInField, SignInMessages, SignInScene, SignInSubmit } from '../../core/views/sign-in-scene';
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
  const runner = useActionRunner(PASSWORD_UPDATE_FAILED);
  const inputs = useRef<Partial<Record<PasswordChoiceField, HTMLInputElement | null>>>({});
  const ids = useId();

  useEffect(() => inputs.current.temporary?.focus(), []);

  async function submit(event: FormEvent) {
    event.preventDefault();
    if (runner.busy) return;
    const problem = passwordChoiceProblem(choice);
    if (problem) {
      runner.setError(problem.text);
      inputs.current[problem.field]?.focus();
      return;
    }
    const done = await runner.run(async () => onProfile(await session.changePassword(choice.temporary, choice.next)));
    if (!done) inputs.current.temporary?.focus();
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
          <SignInField
            key={field.name}
            ref={(element) => {
              inputs.current[field.name] = element;
            }}
            id={`${ids}-${field.name}`}
            label={field.label}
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
        ))}
        <SignInMessages notice={null} error={runner.error} />
        <SignInSubmit busy={runner.busy} label="Set password & continue" busyLabel={'Saving\u2026'} />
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
