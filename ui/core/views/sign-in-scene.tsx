// The frame every sign-in screen sits in: the console's and the employee portal's share one
// scene, one panel and one way of showing their notice and error lines.
import type { ReactNode } from 'react';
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
