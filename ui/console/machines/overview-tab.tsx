// The drawer's first tab: agent enrolment, the machine's facts, its security
// and, for Super Administrators, the uninstall password and deletion.
import { useId, useState } from 'react';
import { CheckIcon } from '../../core/views/icons';
import { errorMessage } from '../../core/api-error';
import { formatInstant } from '../../core/local-date-time';
import type { ConsoleStatus, Workstation } from '../workstations/workstation';
import { deleteMachine, generateEnrollmentToken, type EnrollmentToken } from './api';
import { CopyRow, CopyStatus, useCopy } from './copy-row';
import type { MachineServices } from './machine-services';
import { UninstallPasswordSection, type UninstallPassword } from './uninstall-password';
import { Name } from '../../core/views/name';

export const DELETE_FALLBACK = 'Could not delete the machine.';

interface Props {
  machine: Workstation;
  shownStatus: ConsoleStatus;
  superAdministrator: boolean;
  services: MachineServices;
  token: EnrollmentToken | null;
  onToken(token: EnrollmentToken): void;
  password: UninstallPassword;
  /** The machine is gone at the service. */
  onDeleted(): void;
}

export function OverviewTab({
  machine,
  shownStatus,
  superAdministrator,
  services,
  token,
  onToken,
  password,
  onDeleted,
}: Props) {
  return (
    <div className="vt-drawer__tab-body">
      <AgentSetup machine={machine} services={services} token={token} onToken={onToken} />
      <section className="vt-drawer__section" aria-label="VM specifications">
        <h3 className="vt-drawer__section-title">VM SPECIFICATIONS</h3>
        <dl className="vt-facts">
          <Fact label="VM Name" value={machine.vm} />
          <Fact label="VM ID" value={machine.machineCode} />
          <Fact label="Tailscale IP" value={machine.ip} />
          <Fact label="Operating System" value={machine.os} />
          <Fact label="Agent Version" value={machine.agent} />
          <Fact label="Department" value={machine.dept} />
          <Fact label="Last Heartbeat" value={machine.hb} />
          <Fact label="Last Seen" value={machine.lastSeen} />
        </dl>
      </section>
      <section className="vt-drawer__section" aria-label="Security">
        <h3 className="vt-drawer__section-title">SECURITY</h3>
        <dl className="vt-facts">
          <Fact label="Connection Encryption" value="TLS" tick />
          <Fact label="Private Network" value="Tailscale VPN" tick />
          <Fact label="Stream Type" value="View · audio/control on consent" tick />
          <div className="vt-facts__row">
            <dt>
              <Tick />
              Agent Authentication
            </dt>
            {shownStatus === 'connected' ? (
              <dd className="vt-text--green">Verified</dd>
            ) : (
              <dd className="vt-text--red">Unavailable</dd>
            )}
          </div>
        </dl>
      </section>
      {superAdministrator && <UninstallPasswordSection hold={password} clipboard={services.clipboard} />}
      {superAdministrator && <DangerZone machine={machine} services={services} onDeleted={onDeleted} />}
    </div>
  );
}

function Tick() {
  return (
    <span className="vt-tick" aria-hidden="true">
      <CheckIcon size={14} />
    </span>
  );
}

function Fact({ label, value, tick = false }: { label: string; value: string; tick?: boolean }) {
  return (
    <div className="vt-facts__row">
      <dt>
        {tick && <Tick />}
        {label}
      </dt>
      <dd>{value === '' ? '—' : value}</dd>
    </div>
  );
}

function AgentSetup({
  machine,
  services,
  token,
  onToken,
}: {
  machine: Workstation;
  services: MachineServices;
  token: EnrollmentToken | null;
  onToken(token: EnrollmentToken): void;
}) {
  const id = useId();
  const [running, setRunning] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const copy = useCopy(services.clipboard);

  const generate = async () => {
    if (running) return;
    setRunning(true);
    setFailure(null);
    try {
      onToken(await generateEnrollmentToken(machine.id, services.client));
    } catch (error) {
      setFailure(errorMessage(error, 'Failed to generate enrollment token.'));
    } finally {
      setRunning(false);
    }
  };

  const expires = token?.expiresUtc ? formatInstant(token.expiresUtc) : null;
  return (
    <section className="vt-drawer__section" aria-labelledby={`${id}-heading`}>
      <div className="vt-drawer__section-head">
        <h3 id={`${id}-heading`} className="vt-drawer__section-title">
          AGENT SETUP
        </h3>
        <button
          type="button"
          className="vt-button vt-button--primary vt-button--small"
          disabled={running}
          onClick={() => void generate()}
        >
          {running ? 'Generating…' : 'Generate enrollment token'}
        </button>
      </div>
      {machine.enrollmentState === 'Enrolled' && token === null && (
        <p className="vt-drawer__note vt-drawer__note--amber">
          This VM already has an agent installed. Generating a token does not disturb it — its key is only replaced when
          a machine actually redeems the token during setup.
        </p>
      )}
      {failure && (
        <p className="vt-drawer__error" role="alert">
          {failure}
        </p>
      )}
      {token && (
        <div className="vt-token">
          <p className="vt-token__title" role="status">
            Enrollment token generated{expires ? ` — expires ${expires}` : ''}
          </p>
          <p className="vt-drawer__text">
            Paste these into the VarnelTeam installer's "Enrollment Details" step on the employee's machine. The token
            is single-use and short-lived: run setup while it is still valid, and generate a fresh one if it lapses.
            Nothing is invalidated by generating another.
          </p>
          <CopyRow label="Virtual Machine ID" value={machine.id} state={copy} />
          <CopyRow label="Enrollment Token" value={token.token} state={copy} secret />
          <CopyRow label="API Address" value={services.apiOrigin} state={copy} />
          <CopyStatus state={copy} />
        </div>
      )}
    </section>
  );
}

function DangerZone({
  machine,
  services,
  onDeleted,
}: {
  machine: Workstation;
  services: MachineServices;
  onDeleted(): void;
}) {
  const id = useId();
  const [confirming, setConfirming] = useState(false);
  const [running, setRunning] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);

  const remove = async () => {
    if (running) return;
    setRunning(true);
    setFailure(null);
    try {
      await deleteMachine(machine.id, services.client);
      onDeleted();
    } catch (error) {
      setFailure(errorMessage(error, DELETE_FALLBACK));
      setConfirming(false);
      setRunning(false);
    }
  };

  return (
    <section className="vt-drawer__section" aria-labelledby={`${id}-heading`}>
      <h3 id={`${id}-heading`} className="vt-drawer__section-title vt-text--red">
        DANGER ZONE
      </h3>
      {failure && (
        <p className="vt-drawer__error" role="alert">
          {failure}
        </p>
      )}
      <div className="vt-danger">
        <p className="vt-danger__title">Delete this machine</p>
        <p className="vt-drawer__text">
          Permanently removes <Name>{machine.vm}</Name> and its monitoring data (sessions, recordings, activity,
          policies). The audit trail is kept. This cannot be undone. Any employee must be reassigned or removed first.
        </p>
        {confirming ? (
          <div className="vt-danger__confirm">
            <span className="vt-danger__question">Are you sure?</span>
            <button
              type="button"
              className="vt-button vt-button--danger vt-button--small"
              disabled={running}
              onClick={() => void remove()}
            >
              {running ? 'Deleting…' : 'Yes, delete permanently'}
            </button>
            <button
              type="button"
              className="vt-button vt-button--small"
              disabled={running}
              onClick={() => setConfirming(false)}
            >
              Cancel
            </button>
          </div>
        ) : (
          <button
            type="button"
            className="vt-button vt-button--danger vt-button--small"
            onClick={() => setConfirming(true)}
          >
            Delete machine
          </button>
        )}
      </div>
    </section>
  );
}
