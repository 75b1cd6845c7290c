// The portal's own sign-in: signing in, registering with a workstation code and asking for a
// reset link share one panel; the typed values survive a change of mode.
import { useEffect, useId, useRef, useState, type FormEvent } from 'react';
import { errorMessage } from '../../core/api-error';
import { SignInMessages, SignInScene } from '../../core/views/sign-in-scene';
import type { EmployeeProfile } from '../employee-session/employee-profile';
import type { EmployeeSession } from '../employee-session/employee-session';
import {
  EMPTY_FIELDS,
  MODES,
  registrationFrom,
  SOMETHING_WENT_WRONG,
  type SignInFields,
  type SignInMode,
} from './sign-in-modes';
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
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [notice, setNotice] = useState<string | null>(null);
  const inputs = useRef<Partial<Record<keyof SignInFields, HTMLInputElement | null>>>({});
  const mounted = useRef(true);
  const ids = useId();
  const texts = MODES[mode];

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  // Each mode opens on its first field, so the keyboard starts where the typing does.
  useEffect(() => {
    const first = MODES[mode].fields[0];
    if (first) inputs.current[first]?.focus();
  }, [mode]);

  function switchMode(next: SignInMode) {
    setMode(next);
    setError(null);
    setNotice(null);
  }

  function setField(name: keyof SignInFields, value: string) {
    setFields((current) => ({ ...current, [name]: value }));
  }

  async function submit(event: FormEvent) {
    event.preventDefault();
    if (busy) return;
    setBusy(true);
    setError(null);
    setNotice(null);
    try {
      if (mode === 'login') {
        const { employee } = await session.signIn(fields.email.trim(), fields.password);
        onSignedIn(employee);
        return;
      }
      if (mode === 'forgot') {
        const message = await session.requestPasswordReset(fields.email.trim());
        if (!mounted.current) return;
        setNotice(message);
        setMode('login');
        return;
      }
      const message = await session.register(registrationFrom(fields));
      if (!mounted.current) return;
      setNotice(message);
      setMode('login');
      setFields((current) => ({ ...current, password: '' }));
    } catch (failure) {
      if (!mounted.current) return;
      setError(errorMessage(failure, SOMETHING_WENT_WRONG));
      // The busy button let go of the focus; the field most often retyped takes it.
      inputs.current[mode === 'forgot' ? 'email' : 'password']?.focus();
    } finally {
      if (mounted.current) setBusy(false);
    }
  }

  const headingId = `${ids}-heading`;

  return (
    <SignInScene labelledBy={headingId}>
      <h1 id={headingId}>Employee Portal</h1>
      <p className="vt-signin-subheading">{texts.subtitle}</p>
      <form className="vt-signin-form" onSubmit={submit}>
        {texts.fields.map((name) => {
          const look = LOOKS[name];
          const id = `${ids}-${name}`;
          return (
            <div className="vt-signin-field" key={name}>
              <label htmlFor={id}>{look.label}</label>
              <input
                ref={(element) => {
                  inputs.current[name] = element;
                }}
                id={id}
                name={name}
                type={look.type}
                autoComplete={name === 'password' && mode === 'register' ? 'new-password' : look.autoComplete}
                placeholder={name === 'password' ? texts.passwordPlaceholder : look.placeholder}
                aria-describedby={look.hint ? `${id}-hint` : undefined}
                value={fields[name]}
                onChange={(event) => setField(name, event.target.value)}
              />
              {look.hint && (
                <p id={`${id}-hint`} className="vt-signin-hint">
                  {look.hint}
                </p>
              )}
            </div>
          );
        })}
        <SignInMessages notice={notice} error={error} />
        <button type="submit" className="vt-signin-submit" disabled={busy}>
          {busy ? 'Please wait\u2026' : texts.submit}
        </button>
      </form>
      <div className="vt-portal-switch">
        {mode === 'login' && (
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
        )}
        {mode !== 'login' && (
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
