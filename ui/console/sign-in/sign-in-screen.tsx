import { useEffect, useId, useRef, useState, type FormEvent } from 'react';
import {
  addressWithoutSso,
  INVALID_CREDENTIALS,
  readSsoResult,
  RESET_LINK_SENT,
  SESSION_EXPIRED_NOTICE,
  SSO_SESSION_FAILED,
  SSO_START_FAILED,
  WRONG_CODE,
} from '../../core/admin-session';
import { RESET_LINK_FAILED } from '../../portal/employee-session/employee-session';
import { ProviderMark, providerMarkFor } from './provider-mark';
import type { SignInServices, SsoConnection } from './sign-in-services';
import { isolateName } from '../../core/format/names-in-text';
import { SignInField, SignInMessages, SignInScene, SignInSubmit } from '../../core/views/sign-in-scene';
import './sign-in.css';

type Mode = 'sign-in' | 'forgot';

interface Props {
  services: SignInServices;
  /** The unauthorised handler ran since the last sign-in. */
  sessionExpired: boolean;
  /** An administrator session is now held. */
  onSignedIn(): void;
}

function messageOf(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (typeof error === 'object' && error !== null && 'message' in error) {
    const message = (error as { message: unknown }).message;
    if (typeof message === 'string') return message;
  }
  return '';
}

export function SignInScreen({ services, sessionExpired, onSignedIn }: Props) {
  const [mode, setMode] = useState<Mode>('sign-in');
  const [codeStep, setCodeStep] = useState(false);
  const [email, setEmail] = useState(() => services.readRememberedEmail() ?? '');
  const [password, setPassword] = useState('');
  const [code, setCode] = useState('');
  const [remember, setRemember] = useState(() => services.readRememberedEmail() !== null);
  const [passwordVisible, setPasswordVisible] = useState(false);
  const [busy, setBusy] = useState(false);
  const [ssoBusy, setSsoBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [notice, setNotice] = useState<string | null>(sessionExpired ? SESSION_EXPIRED_NOTICE : null);
  const [connections, setConnections] = useState<SsoConnection[]>([]);

  const emailRef = useRef<HTMLInputElement>(null);
  const passwordRef = useRef<HTMLInputElement>(null);
  const codeRef = useRef<HTMLInputElement>(null);
  const mounted = useRef(true);
  const ssoHandled = useRef(false);
  const ids = useId();

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  // Focus follows the step shown, not every keystroke.
  useEffect(() => {
    if (mode === 'forgot') emailRef.current?.focus();
    else if (codeStep) codeRef.current?.focus();
    else if (emailRef.current?.value) passwordRef.current?.focus();
    else emailRef.current?.focus();
  }, [mode, codeStep]);

  // The return from a single sign-on provider, then the provider buttons. Runs once per screen:
  // a second refresh would spend the rotated cookie.
  useEffect(() => {
    if (ssoHandled.current) return;
    ssoHandled.current = true;
    const address = services.currentAddress();
    const loadButtons = () => {
      services.loadSsoConnections().then(
        (list) => {
          if (mounted.current) setConnections(list);
        },
        () => undefined,
      );
    };
    const result = readSsoResult(address);
    if (result === null) {
      loadButtons();
      return;
    }
    if (result === 'success') setBusy(true);
    services
      .completeSsoReturn(result)
      .then(
        (outcome) => {
          services.replaceAddress(addressWithoutSso(address));
          if (outcome.kind === 'signed-in') {
            onSignedIn();
            return;
          }
          if (!mounted.current) return;
          if (outcome.kind === 'failed') setError(outcome.message);
          setBusy(false);
        },
        () => {
          services.replaceAddress(addressWithoutSso(address));
          if (!mounted.current) return;
          setError(SSO_SESSION_FAILED);
          setBusy(false);
        },
      )
      .finally(loadButtons);
    // The screen reads its address once, when it opens.
  }, []);

  function switchMode(next: Mode) {
    setMode(next);
    setError(null);
    setNotice(null);
  }

  function rememberEmail(emailTyped: string) {
    services.writeRememberedEmail(remember ? emailTyped.trim() : null);
  }

  async function submitSignIn(event: FormEvent) {
    event.preventDefault();
    if (busy) return;
    setError(null);
    setNotice(null);
    setBusy(true);
    try {
      const result = await services.signInFromSharedForm(email, password, codeStep ? code : null);
      if (result === 'mfa-required') {
        setCodeStep(true);
        setError(null);
        setBusy(false);
        return;
      }
      rememberEmail(email);
      if (result === 'admin') {
        onSignedIn();
      } else {
        services.navigate('/employee');
      }
    } catch (failure) {
      if (!mounted.current) return;
      setError(messageOf(failure) || (codeStep ? WRONG_CODE : INVALID_CREDENTIALS));
      setBusy(false);
      // The busy button dropped the focus to the page; the field to retype takes it.
      refocus(codeStep ? codeRef.current : passwordRef.current);
    }
  }

  async function submitReset(event: FormEvent) {
    event.preventDefault();
    if (busy) return;
    setError(null);
    setNotice(null);
    setBusy(true);
    try {
      const message = await services.requestPasswordReset(email.trim());
      if (!mounted.current) return;
      setNotice(message || RESET_LINK_SENT);
    } catch (failure) {
      if (!mounted.current) return;
      setError(messageOf(failure) || RESET_LINK_FAILED);
      refocus(emailRef.current);
    } finally {
      if (mounted.current) setBusy(false);
    }
  }

  async function startSso(connection: SsoConnection) {
    setError(null);
    setSsoBusy(true);
    try {
      services.navigate(await services.startSso(connection.id));
    } catch (failure) {
      if (!mounted.current) return;
      setError(messageOf(failure) || SSO_START_FAILED);
      setSsoBusy(false);
    }
  }

  function refocus(field: HTMLInputElement | null) {
    field?.focus();
    field?.select();
  }

  const heading = mode === 'forgot' ? 'Reset your password' : codeStep ? 'Verify it\u2019s you' : 'Welcome back';
  const subheading =
    mode === 'forgot'
      ? 'We\u2019ll email a one-time reset link to your employee account.'
      : codeStep
        ? 'Enter the code from your authenticator app.'
        : 'Sign in to your workspace';
  const headingId = `${ids}-heading`;

  const messages = <SignInMessages notice={notice} error={error} />;

  const emailField = (
    <SignInField
      ref={emailRef}
      id={`${ids}-email`}
      label="Email address"
      name="email"
      type="email"
      autoComplete="username"
      placeholder="you@company.com"
      required
      value={email}
      onChange={(event) => setEmail(event.target.value)}
    />
  );

  return (
    <SignInScene labelledBy={headingId}>
      <h1 id={headingId}>{heading}</h1>
      <p className="vt-signin-subheading">{subheading}</p>

      {mode === 'sign-in' ? (
        <form className="vt-signin-form" onSubmit={submitSignIn}>
          {emailField}
          <div className="vt-signin-field">
            <label htmlFor={`${ids}-password`}>Password</label>
            <div className="vt-signin-password">
              <input
                ref={passwordRef}
                id={`${ids}-password`}
                name="password"
                type={passwordVisible ? 'text' : 'password'}
                autoComplete="current-password"
                required
                value={password}
                onChange={(event) => setPassword(event.target.value)}
              />
              <button
                type="button"
                className="vt-signin-reveal"
                aria-label={passwordVisible ? 'Hide password' : 'Show password'}
                title={passwordVisible ? 'Hide password' : 'Show password'}
                onClick={() => setPasswordVisible((visible) => !visible)}
              >
                <svg viewBox="0 0 24 24" width={18} height={18} aria-hidden="true" focusable="false">
                  <path
                    d="M2.5 12S6 5.5 12 5.5 21.5 12 21.5 12 18 18.5 12 18.5 2.5 12 2.5 12Z"
                    fill="none"
                    stroke="currentColor"
                    strokeWidth={1.7}
                  />
                  <circle cx={12} cy={12} r={3} fill="none" stroke="currentColor" strokeWidth={1.7} />
                  {passwordVisible && (
                    <path d="M4 20 20 4" stroke="currentColor" strokeWidth={1.7} strokeLinecap="round" />
                  )}
                </svg>
              </button>
            </div>
          </div>
          {codeStep && (
            <SignInField
              ref={codeRef}
              id={`${ids}-code`}
              label="Authenticator code"
              hint="Enter the code from your authenticator app, or a recovery code."
              name="totpCode"
              className="vt-signin-code"
              type="text"
              inputMode="numeric"
              autoComplete="one-time-code"
              placeholder="6-digit code or recovery code"
              value={code}
              onChange={(event) => setCode(event.target.value)}
            />
          )}
          <div className="vt-signin-row">
            <label className="vt-signin-check">
              <input
                type="checkbox"
                name="remember"
                checked={remember}
                onChange={(event) => setRemember(event.target.checked)}
              />
              Remember me
            </label>
            <button type="button" className="vt-signin-link" onClick={() => switchMode('forgot')}>
              Forgot password?
            </button>
          </div>
          {messages}
          <SignInSubmit
            busy={busy}
            label={codeStep ? 'Verify' : 'Sign In'}
            busyLabel={codeStep ? 'Verifying\u2026' : 'Signing in\u2026'}
          />
        </form>
      ) : (
        <form className="vt-signin-form" onSubmit={submitReset}>
          {emailField}
          {messages}
          <SignInSubmit busy={busy} label="Send reset link" busyLabel={'Sending\u2026'} />
          <p className="vt-signin-hint">
            Administrator passwords are reset by a super administrator from the Administrators page.
          </p>
          <button type="button" className="vt-signin-link" onClick={() => switchMode('sign-in')}>
            Back to sign in
          </button>
        </form>
      )}

      {mode === 'sign-in' && connections.length > 0 && (
        <div className="vt-signin-sso">
          <p className="vt-signin-divider">
            <span>or continue with</span>
          </p>
          <ul>
            {connections.map((connection) => (
              <li key={connection.id}>
                <button
                  type="button"
                  className="vt-signin-sso-button"
                  aria-label={`Continue with ${isolateName(connection.displayName)}`}
                  disabled={ssoBusy || busy}
                  onClick={() => void startSso(connection)}
                >
                  <ProviderMark kind={providerMarkFor(connection.displayName)} />
                  <span>{connection.displayName}</span>
                </button>
              </li>
            ))}
          </ul>
        </div>
      )}

      {services.demoRequestUrl !== '' && (
        <p className="vt-signin-demo">
          New to VarnelTeam?{' '}
          <a href={services.demoRequestUrl} target="_blank" rel="noopener noreferrer">
            Request Demo
          </a>
        </p>
      )}

      <p className="vt-signin-closing">
        <strong>Secure sign in.</strong> All access and monitoring activity is securely logged and audited.
      </p>
    </SignInScene>
  );
}
