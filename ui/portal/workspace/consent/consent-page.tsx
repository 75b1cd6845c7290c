// Consent & Privacy: the three consents with their state, each granted or withdrawn on its own.
import { useState } from 'react';
import type { RequestClient } from '../../../core/request/service-call';
import { formatInstant } from '../../../core/local-date-time';
import type { EmployeeProfile } from '../../employee-session/employee-profile';
import { setConsent } from '../api';
import { WorkspacePanel } from '../frame/workspace-panel';
import { OptionsMenu } from '../frame/options-menu';
import { CONSENT_ROWS, consentButtonText, grantedAt, type ConsentRow } from './consent-rows';
import './consent.css';
import { FailureLine } from '../../../core/views/failure-line';

interface Props {
  client: RequestClient;
  profile: EmployeeProfile;
  onProfile(next: EmployeeProfile): void;
  /** Reloads the profile; failures are the caller's to ignore. */
  reloadProfile(): void;
}

export function ConsentPage({ client, profile, onProfile, reloadProfile }: Props) {
  return (
    <WorkspacePanel title="Monitoring consent" className="ws-consent">
      <p>
        Three capabilities run only with your explicit consent, and only while your organization has also enabled them.
        You can withdraw any of them at any time, even if your organization leaves it switched on.
      </p>
      <div className="ws-info" role="note">
        <strong>How quickly it takes effect.</strong> A new session is refused straight away. A session already running
        stops at this machine’s next policy check, which is at most five minutes — and it stops there too if the machine
        cannot reach the server at all. If you need it to stop this instant, close the session from your side or
        disconnect the machine from the network.
      </div>
      <ul className="ws-consent__rows">
        {CONSENT_ROWS.map((row) => (
          <ConsentRowView
            key={row.kind}
            row={row}
            client={client}
            profile={profile}
            onProfile={onProfile}
            reloadProfile={reloadProfile}
          />
        ))}
      </ul>
    </WorkspacePanel>
  );
}

function ConsentRowView({ row, client, profile, onProfile, reloadProfile }: Props & { row: ConsentRow }) {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const granted = grantedAt(profile, row);
  const consented = granted !== null;
  const headingId = `ws-consent-${row.kind}`;

  const toggle = async () => {
    setBusy(true);
    setError(null);
    try {
      onProfile(await setConsent(client, row.kind, !consented));
    } catch (e) {
      setError(e instanceof Error && e.message !== '' ? e.message : 'Failed to update your consent.');
    } finally {
      setBusy(false);
    }
  };

  return (
    <li className="ws-consent__row" aria-labelledby={headingId}>
      <div className="ws-consent__head">
        <h3 className="ws-subtitle" id={headingId}>
          {row.label}
        </h3>
        <span className={`ws-badge ${consented ? 'ws-badge--green' : 'ws-badge--gray'}`}>
          {consented ? 'Consented' : 'Not consented'}
        </span>
        <OptionsMenu name={`${row.label} options`} actions={[{ label: 'Refresh status', run: reloadProfile }]} />
      </div>
      <p className="ws-muted">{row.description}</p>
      <FailureLine text={error} />
      {consented && <p className="ws-consent__granted">Granted {formatInstant(granted) ?? granted}</p>}
      <button
        type="button"
        className={`vt-button${consented ? '' : ' vt-button--primary'}`}
        disabled={busy}
        onClick={() => void toggle()}
      >
        {busy ? 'Saving…' : consentButtonText(row, consented)}
      </button>
    </li>
  );
}
