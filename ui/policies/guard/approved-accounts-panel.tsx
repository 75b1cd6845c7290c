// The GitHub accounts one computer may use, saved by their own button.
import { useCallback, useEffect, useState } from 'react';
import type { RequestClient } from '../../core/request/service-call';
import { fetchApprovedAccounts, fetchGuardStatusOf, saveApprovedAccounts, type ApprovedAccounts } from './api';
import { loginProblem, normaliseLogin, SAMPLE_LOGIN } from './github-login';

interface ApprovedAccountsPanelProps {
  client: RequestClient;
  machineId: string;
  editable: boolean;
  restrictionOn: boolean;
  mode: 'Audit' | 'Enforce';
  confirm?: (question: string) => boolean;
}

const EMPTY_QUESTION = 'Save with no approved GitHub accounts? Every GitHub account will be blocked on this computer.';

export function ApprovedAccountsPanel(props: ApprovedAccountsPanelProps) {
  const { client, machineId, editable, restrictionOn, mode, confirm = window.confirm } = props;
  const [saved, setSaved] = useState<ApprovedAccounts | null>(null);
  const [logins, setLogins] = useState<string[]>([]);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [loginCount, setLoginCount] = useState<number | null | undefined>(undefined);
  const [typed, setTyped] = useState('');
  const [problem, setProblem] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const [warnings, setWarnings] = useState<string[]>([]);
  const [message, setMessage] = useState<{ text: string; bad: boolean } | null>(null);

  const load = useCallback(() => {
    setLoadError(null);
    fetchApprovedAccounts(client, machineId).then(
      (a) => {
        setSaved(a);
        setLogins(a.logins);
      },
      (e: unknown) =>
        setLoadError(e instanceof Error && e.message ? e.message : 'Failed to load the approved GitHub accounts.'),
    );
    fetchGuardStatusOf(client, machineId).then((s) =>
      setLoginCount(s === null ? undefined : s.approvedGitHubLoginCount),
    );
  }, [client, machineId]);
  useEffect(load, [load]);

  if (loadError !== null)
    return (
      <p className="vt-guard-bad" role="alert">
        {loadError}{' '}
        <button type="button" className="vt-guard-link" onClick={load}>
          Reload
        </button>
      </p>
    );
  if (saved === null) return null;

  const changed = logins.length !== saved.logins.length || logins.some((l, i) => l !== saved.logins[i]);

  function add() {
    const login = normaliseLogin(typed);
    const why = loginProblem(login, logins);
    setProblem(why);
    if (why !== null) return;
    setLogins([...logins, login]);
    setTyped('');
    setMessage(null);
  }

  async function save() {
    if (saved === null) return;
    if (logins.length === 0 && restrictionOn && mode === 'Enforce' && !confirm(EMPTY_QUESTION)) return;
    setSaving(true);
    setMessage(null);
    try {
      const answer = await saveApprovedAccounts(client, machineId, { logins, version: saved.version });
      setSaved(answer.accounts);
      setLogins(answer.accounts.logins);
      setWarnings(answer.warnings);
      setMessage({ text: 'Saved — reaches the computer within about 5 minutes.', bad: false });
    } catch (e) {
      setMessage({
        text: e instanceof Error && e.message ? e.message : 'Failed to save the approved GitHub accounts.',
        bad: true,
      });
    } finally {
      setSaving(false);
    }
  }

  return (
    <div className="vt-guard-accounts" role="group" aria-label="Approved GitHub accounts">
      <h4 className="vt-guard-token__head">
        Approved GitHub accounts{' '}
        <span className="vt-guard-token__state">{logins.length === 1 ? '1 account' : `${logins.length} accounts`}</span>
      </h4>
      <p className="vt-guard-hint">
        Only these GitHub accounts can be used on this computer — for git and on github.com. Any other account is
        blocked and reported to you.
      </p>
      {!restrictionOn && (
        <p className="vt-guard-note">
          GitHub account restriction is off for this computer, so this list is not enforced yet. Turn it on under “What
          the guard enforces”.
        </p>
      )}
      {restrictionOn && mode === 'Audit' && (
        <p className="vt-guard-note">
          Audit mode — other accounts are reported, not blocked. Switch to Enforce to block them.
        </p>
      )}
      {restrictionOn && mode === 'Enforce' && saved.logins.length === 0 && (
        <p className="vt-guard-bad" role="alert">
          No GitHub accounts approved — every GitHub account is blocked on this computer.
        </p>
      )}
      {loginCount === null && (
        <p className="vt-guard-note">
          This computer's guard is older than 1.1.50 and still checks organization membership instead of this list.
          Install 1.1.50 or later to enforce it.
        </p>
      )}
      <ul className="vt-guard-chips">
        {logins.map((login) => (
          <li key={login}>
            <code>{login}</code>
            {editable && (
              <button
                type="button"
                aria-label={`Remove ${login}`}
                className="vt-guard-chips__remove"
                disabled={saving}
                onClick={() => {
                  setLogins(logins.filter((l) => l !== login));
                  setMessage(null);
                }}
              >
                ×
              </button>
            )}
          </li>
        ))}
      </ul>
      {editable && (
        <>
          <div className="vt-guard-token__row">
            <input
              aria-label="GitHub username"
              className="vt-input"
              placeholder={`GitHub username, e.g. ${SAMPLE_LOGIN}`}
              value={typed}
              disabled={saving}
              onChange={(e) => {
                setTyped(e.target.value);
                setProblem(null);
              }}
              onKeyDown={(e) => {
                if (e.key === 'Enter') {
                  e.preventDefault();
                  add();
                }
              }}
            />
            <button type="button" className="vt-button" disabled={saving} onClick={add}>
              Add
            </button>
          </div>
          {problem && <p className="vt-guard-bad">{problem}</p>}
          <div className="vt-guard-actions">
            <button
              type="button"
              className="vt-button vt-button--primary"
              disabled={!changed || saving}
              onClick={() => void save()}
            >
              {saving ? 'Saving…' : 'Save accounts'}
            </button>
            {changed && <span className="vt-guard-hint">Unsaved changes — press “Save accounts”.</span>}
          </div>
        </>
      )}
      {warnings.map((w) => (
        <p key={w} className="vt-guard-warn">
          {w}
        </p>
      ))}
      {message && (message.bad || !changed) && (
        <p className={message.bad ? 'vt-guard-bad' : 'vt-guard-ok'} role={message.bad ? 'alert' : 'status'}>
          {message.text}
        </p>
      )}
    </div>
  );
}
