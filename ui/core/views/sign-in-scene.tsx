// The frame every sign-in screen sits in: the console's and the employee portal's share one
// scene, one panel and one way of showing their notice and error lines.
import type { InputHTMLAttributes, ReactNode, Ref } from 'react';
import './sign-in-scene.css';

interface SceneProps {
  /** The id of the panel's heading, which names it. */
  labelledBy: string;
  children: ReactNode;
}

export function SignInScene({ labelledBy, children }: SceneProps) {
  return (
    <div className="vt-signin">
      <div className="vt-signin-backdrop" aria-hidden="true" />
      <main className="vt-signin-main">
        <section className="vt-signin-panel" aria-labelledby={labelledBy}>
          <div className="vt-signin-brand">
            <svg viewBox="0 0 32 32" width={32} height={32} aria-hidden="true" focusable="false">
              <rect x={1} y={1} width={30} height={30} rx={9} fill="var(--purple)" />
              <path
                d="M9 10.5 16 22l7-11.5"
                fill="none"
                stroke="var(--background)"
                strokeWidth={3}
                strokeLinecap="round"
                strokeLinejoin="round"
              />
            </svg>
            <span>VarnelTeam</span>
          </div>
          {children}
        </section>
      </main>
    </div>
  );
}

/**
 * The information line (spoken politely) above the error line (an alert). Both are always in the
 * document, so a screen reader hears a line that appears, and one line's room is kept for them so
 * the panel does not jump.
 */
export function SignInMessages({ notice, error }: { notice: string | null; error: string | null }) {
  return (
    <div className="vt-signin-messages">
      <div className="vt-signin-notice" role="status" aria-live="polite" aria-atomic="true">
        {notice && <p>{notice}</p>}
      </div>
      <div className="vt-signin-error" role="alert" aria-atomic="true">
        {error && <p>{error}</p>}
      </div>
    </div>
  );
}

interface FieldProps extends InputHTMLAttributes<HTMLInputElement> {
  id: string;
  label: string;
  /** A line under the input that the input is described by. */
  hint?: string;
  ref?: Ref<HTMLInputElement>;
}

/** One labelled input of a sign-in form, with its hint when it has one. */
export function SignInField({ id, label, hint, ref, ...input }: FieldProps) {
  const hintId = hint ? `${id}-hint` : undefined;
  return (
    <div className="vt-signin-field">
      <label htmlFor={id}>{label}</label>
      <input ref={ref} id={id} aria-describedby={hintId} {...input} />
      {hint && (
        <p id={hintId} className="vt-signin-hint">
          {hint}
        </p>
      )}
    </div>
  );
}

/** The form's submit button, which reads its busy label and takes no second press while busy. */
export function SignInSubmit({ busy, label, busyLabel }: { busy: boolean; label: string; busyLabel: string }) {
  return (
    <button type="submit" className="vt-signin-submit" disabled={busy}>
      {busy ? busyLabel : label}
    </button>
  );
}
