// The GitHub organisation token: write-only, so the panel only knows whether one is set.
import { useState } from 'react';
import { formatInstant } from '../../core/local-date-time';
import type { WebFilterPolicy } from './api';

export const CLEAR_TOKEN_QUESTION =
  'Clear the configured GitHub org token? Private-org membership checks will stop working on this machine until a new token is set.';

interface OrgTokenPanelProps {
  policy: WebFilterPolicy;
  editable: boolean;
  save: (token: string) => Promise<WebFilterPolicy>;
  clear: () => Promise<WebFilterPolicy>;
  /** The answer replaces the held saved copy; unsaved list edits stay. */
  onPolicy: (policy: WebFilterPolicy) => void;
  confirm?: (question: string) => boolean;
}

export function OrgTokenPanel({
  policy,
  editable,
  save,
  clear,
  onPolicy,
  confirm = window.confirm,
}: OrgTokenPanelProps) {
  const [token, setToken] = useState('');
  const [busy, setBusy] = useState(false);
  const [message, setMessage] = useState<{ text: string; bad: boolean } | null>(null);
  const configured = policy.gitHubOrgTokenConfigured;
  const date = policy.gitHubOrgTokenUpdatedUtc ? formatInstant(policy.gitHubOrgTokenUpdatedUtc) : null;

  async function run(action: () => Promise<WebFilterPolicy>, done: string, fallback: string) {
    setBusy(true);
    setMessage(null);
    try {
      onPolicy(await action());
      setToken('');
      setMessage({ text: done, bad: false });
    } catch (e) {
      setMessage({ text: e instanceof Error && e.message ? e.message : fallback, bad: true });
    } finally {
      setBusy(false);
    }
  }

  function onSave() {
    const trimmed = token.trim();
    if (trimmed === '') {
      setMessage({ text: 'Paste a fine-grained personal access token first.', bad: true });
      return;
    }
    void run(() => save(trimmed), 'Token saved.', 'Failed to save the token.');
  }

  function onClear() {
    if (!confirm(CLEAR_TOKEN_QUESTION)) return;
    void run(clear, 'Token cleared.', 'Failed to clear the token.');
  }

  return (
    <div className="vt-guard-token">
      <h4 className="vt-guard-token__head">
        GitHub organization token{' '}
        <span className="vt-guard-token__state">
          {configured ? `Configured${date ? ` · ${date}` : ''}` : 'Not configured'}
        </span>
      </h4>
      <p className="vt-guard-hint">
        A fine-grained personal access token scoped to read-only Members access on the approved organizations above.
        Required for the guard to verify private org membership against the GitHub API — without it, GitHub account
        restriction can't tell a member from a non-member and reports Unknown rather than blocking anyone.
      </p>
      {editable && (
        <div className="vt-guard-token__row">
          <input
            type="password"
            className="vt-input"
            autoComplete="off"
            aria-label="GitHub organization token"
            placeholder={configured ? 'Paste a new token to replace the configured one' : 'github_pat_11A…'}
            value={token}
            disabled={busy}
            onChange={(e) => setToken(e.target.value)}
          />
          <button type="button" className="vt-button" disabled={busy} onClick={onSave}>
            Save token
          </button>
          {configured && (
            <button type="button" className="vt-button" disabled={busy} onClick={onClear}>
              Clear
            </button>
          )}
        </div>
      )}
      {message && (
        <p className={message.bad ? 'vt-guard-bad' : 'vt-guard-ok'} role={message.bad ? 'alert' : 'status'}>
          {message.text}
        </p>
      )}
    </div>
  );
}
