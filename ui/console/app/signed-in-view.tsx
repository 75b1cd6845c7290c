import { useState } from 'react';
import type { OwnAccount } from './console-services';
import './console-app.css';

const signOutFailedText = 'Could not reach the service to sign out. Please try again.';

interface Props {
  account: OwnAccount | null;
  roleLabel(role: string): string;
  onSignOut(): Promise<void>;
}

/** The console's signed-in frame until the page frame arrives: who is signed in, and Sign Out. */
export function SignedInView({ account, roleLabel, onSignOut }: Props) {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  async function signOut() {
    setBusy(true);
    setError(null);
    try {
      await onSignOut();
    } catch {
      // No answer from the service: the session stays as it was.
      setError(signOutFailedText);
      setBusy(false);
    }
  }

  return (
    <div className="vt-console">
      <header className="vt-console-top">
        <h1 className="vt-console-product">VarnelTeam</h1>
        <div className="vt-console-who" aria-live="polite">
          {account && (
            <>
              <span className="vt-console-name">{account.displayName}</span>
              <span className="vt-console-role">{roleLabel(account.role)}</span>
            </>
          )}
        </div>
        <button type="button" className="vt-console-signout" onClick={() => void signOut()} disabled={busy}>
          Sign Out
        </button>
      </header>
      <main className="vt-console-main" aria-label="Console">
        {error && (
          <p className="vt-console-error" role="alert">
            {error}
          </p>
        )}
      </main>
    </div>
  );
}
