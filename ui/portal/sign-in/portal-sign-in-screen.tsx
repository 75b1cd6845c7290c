// The portal's own sign-in: signing in, registering with a workstation code and asking for a
// reset link share one panel; the typed values survive a change of mode.
import { useEffect, useId, useRef, useState, type FormEvent } from 'react';
import { useActionRunner } from '../../core/views/action-runner';
import { SignInField, SignInMessages, SignInScene, SignInSubmit } from '../../core/views/sign-in-scene';
import type { EmployeeProfile } from '../employee-session/employee-profile';
import type { EmployeeSession } from '../employee-session/employee-session';
import { EMPTY_FIELDS, MODES, registrationFrom, type SignInFields, type SignInMode } from './sign-in-modes';
import '../portal.css';

export type SignInCalls = Pick<EmployeeSession, 'signIn' | 'register' | 'requestPasswordReset'>;

interface Props {
  session: SignInCalls;
  /** The token is stored; the profile is the one the sign-in answered, if it sent one. */
  onSignedIn(profile: EmployeeProfile | null): void;
}

interface FieldLook {
  label: string;
  type: 'text' | 'email' | 'password';
  autoComplete: string;
  placeholder: string;
  hint?: string;
}

const LOOKS: Record<keyof SignInFields, FieldLook> = {
  fullName: { label: 'Full name', type: 'text', autoComplete: 'name', placeholder: 'Jordan Avery' },
  email: { label: 'Email', type: 'email', autoComplete: 'username', placeholder: 'you@company.com' },
  password: { label: 'Password', type: 'password', autoComplete: 'current-password', placeholder: '' },
  workstationCode: {
    label: 'Workstation code',
    type: 'text',
    autoComplete: 'off',
    placeholder: 'e.g. VM-0042',
    hint: 'The code your administrator gave you for your machine.',
  },
  jobTitle: {
    label: 'Job title (optional)',
    type: 'text',
    autoComplete: 'organization-title',
    placeholder: 'Frontend Engineer',
  },
};

export function PortalSignInScreen({ session, onSignedIn }: Props) {
  const [mode, setMode] = useState<SignInMode>('login');
  const [fields, setFields] = useState<SignInFields>(EMPTY_FIELDS);
  const runner = useActionRunner();
  const inputs = useRef<Partial<Record<keyof SignInFields, HTMLInputElement | null>>>({});
  const ids = useId();
  const texts = MODES[mode];

  // Each mode opens on its first field, so the keyboard starts where the typing does.
  useEffect(() => {
    const first = MODES[mode].fields[0];
    if (first) inputs.current[first]?.focus();
  }, [mode]);

  function switchMode(next: SignInMode) {
    setMode(next);
    runner.setError(null);
    runner.setNotice(null);
  }

  async function submit(event: FormEvent) {
    event.preventDefault();
    const done = await runner.run(async () => {
      if (mode === 'login') {
        const { employee } = await session.signIn(fields.email.trim(), fields.password);
        onSignedIn(employee);
      } else if (mode === 'forgot') {
        runner.setNotice(await session.requestPasswordReset(fields.email.trim()));
        setMode('login');
      } else {
        runner.setNotice(await session.register(registrationFrom(fields)));
        setMode('login');
        setFields((current) => ({ ...current, password: '' }));
      }
    });
    // The busy button let go of the focus; the field most often retyped takes it.
    if (!done) inputs.current[mode === 'forgot' ? 'email' : 'password']?.focus();
  }

  const headingId = `${ids}-heading`;

  return (
    <SignInScene labelledBy={headingId}>
      <h1 id={headingId}>Employee Portal</h1>
      <p className="vt-signin-subheading">{texts.subtitle}</p>
      <form className="vt-signin-form" onSubmit={submit}>
        {texts.fields.map((name) => {
          const look = LOOKS[name];
          return (
            <SignInField
              key={name}
              ref={(element) => {
                inputs.current[name] = element;
              }}
              id={`${ids}-${name}`}
              label={look.label}
              hint={look.hint}
              name={name}
              type={look.type}
              autoComplete={name === 'password' && mode === 'register' ? 'new-password' : look.autoComplete}
              placeholder={name === 'password' ? texts.passwordPlaceholder : look.placeholder}
              value={fields[name]}
              onChange={(event) => {
                const value = event.target.value;
                setFields((current) => ({ ...current, [name]: value }));
              }}
            />
          );
        })}
        <SignInMessages notice={runner.notice} error={runner.error} />
        <SignInSubmit busy={runner.busy} label={texts.submit} busyLabel={'Please wait\u2026'} />
      </form>
      <div className="vt-portal-switch">
        {mode === 'login' ? (
          <>
            <p>
              <button type="button" className="vt-signin-link" onClick={() => switchMode('forgot')}>
                Forgot your password?
              </button>
            </p>
            <p>
              New here?{' '}
              <button type="button" className="vt-signin-link" onClick={() => switchMode('register')}>
                Register
              </button>
            </p>
          </>
        ) : (
          <p>
            {mode === 'register' ? 'Already have an account? ' : 'Remembered it? '}
            <button type="button" className="vt-signin-link" onClick={() => switchMode('login')}>
              Sign in
            </button>
          </p>
        )}
      </div>
    </SignInScene>
  );
}
