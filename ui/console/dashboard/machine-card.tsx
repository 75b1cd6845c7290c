// One machine of the dashboard's grid: who uses it, its status, and its gauges
// or the reason it has none.
import { memo, useId, type CSSProperties } from 'react';
import { WarningIcon } from '../../core/views/icons';
import { roleColourVar } from '../../core/colour-roles';
import { avatarPair } from '../../core/format/avatar-colours';
import { Name } from '../../core/views/name';
import { barFill, NOT_REPORTED_HINT, STANDARD_THRESHOLDS, usageGauge } from '../workstations/gauges';
import { StatusPill } from '../workstations/status-pill';
import { captureLabel, statusLabel, type Workstation } from '../workstations/workstation';

function Gauge({ label, value }: { label: string; value: number | null }) {
  const gauge = usageGauge(value, STANDARD_THRESHOLDS);
  return (
    <div className="vt-card-gauge" title={gauge.measured ? undefined : NOT_REPORTED_HINT} data-gauge={label}>
      <span className="vt-card-gauge__label">{label}</span>
      <span className="vt-card-gauge__track" aria-hidden="true">
        <span
          className="vt-card-gauge__fill"
          style={{ width: `${barFill(gauge)}%`, background: roleColourVar(gauge.colour) }}
        />
      </span>
      <span className="vt-card-gauge__value">{gauge.text}</span>
    </div>
  );
}

/** What a card shows in place of gauges for a machine that is not connected. */
export function quietLine(machine: Workstation): string {
  switch (machine.status) {
    case 'connecting':
      return 'Establishing secure connection…';
    case 'reconnecting':
      return 'Reconnecting…';
    case 'agentStopped':
      return 'Agent stopped';
    case 'updateRequired':
      return 'Update required';
    case 'error':
      return 'Agent error';
    case 'offline':
      return `Last seen: ${machine.lastSeen}`;
    case 'connected':
      return '';
  }
}

interface Props {
  machine: Workstation;
  position: number;
  setSize: number;
  /** Appear delay in ms, or none for a card that appears at once. */
  enterDelay: number | null;
  onView(machine: Workstation): void;
}

export const MachineCard = memo(function MachineCard({ machine, position, setSize, enterDelay, onView }: Props) {
  const labelId = useId();
  const [from, to] = avatarPair(machine.initials);
  const capture = captureLabel(machine.captureState);
  const failed = machine.captureState === 'CaptureFailed';
  const transitional = machine.status === 'connecting' || machine.status === 'reconnecting';
  const connected = machine.status === 'connected';
  const dimmed = !connected && !transitional;
  const classes = ['vt-machine-card'];
  if (dimmed) classes.push('vt-machine-card--dimmed');
  if (enterDelay !== null) classes.push('vt-machine-card--enter');
  const style: CSSProperties | undefined = enterDelay !== null ? { animationDelay: `${enterDelay}ms` } : undefined;
  return (
    <li
      className={classes.join(' ')}
      style={style}
      aria-posinset={position}
      aria-setsize={setSize}
      aria-labelledby={labelId}
      data-machine={machine.id}
      data-status={machine.status}
    >
      {/* The card's name, with each name isolated; read only through the label. */}
      <span id={labelId} hidden>
        <Name>{machine.vm || machine.machineCode || machine.id}</Name>,{' '}
        {machine.employee ? <Name>{machine.employee}</Name> : 'Unassigned'}
      </span>
      <div className="vt-machine-card__head">
        <span
          className="vt-avatar vt-avatar--initials vt-machine-card__avatar"
          aria-hidden="true"
          style={{ backgroundImage: `linear-gradient(135deg, ${roleColourVar(from)}, ${roleColourVar(to)})` }}
        >
          {machine.initials}
        </span>
        <div className="vt-machine-card__who">
          <span className="vt-machine-card__employee">{machine.employee}</span>
          <span className="vt-machine-card__dept">{machine.dept}</span>
        </div>
        <StatusPill status={machine.status} className="vt-machine-card__status" />
      </div>
      <div className="vt-machine-card__line">
        <div className="vt-machine-card__name">{machine.vm}</div>
        {/* Only a connected machine can be watched; any other shows why not. */}
        <button
          type="button"
          className={`vt-button vt-button--small vt-machine-card__view${connected ? ' vt-button--primary' : ''}`}
          disabled={!connected}
          onClick={() => onView(machine)}
        >
          <span aria-hidden="true">{connected ? 'View' : statusLabel(machine.status)}</span>
          <span className="visually-hidden">
            {connected ? 'View' : statusLabel(machine.status)} <Name>{machine.vm}</Name>
          </span>
        </button>
      </div>
      {capture && (
        <div
          className={`vt-machine-card__capture${failed ? ' vt-machine-card__capture--failed' : ''}`}
          title={machine.captureDetail ?? undefined}
        >
          {failed && (
            <>
              <WarningIcon size={12} />{' '}
            </>
          )}
          {capture}
        </div>
      )}
      {machine.status === 'connected' ? (
        <div className="vt-machine-card__gauges">
          <Gauge label="CPU" value={machine.cpu} />
          <Gauge label="RAM" value={machine.ram} />
          <Gauge label="NET" value={machine.net} />
          <span className="vt-machine-card__net">{`${machine.netLabel} Connection`}</span>
        </div>
      ) : (
        <div className="vt-machine-card__quiet">
          {transitional && <span className="vt-spinner" aria-hidden="true" />}
          <span>{quietLine(machine)}</span>
        </div>
      )}
    </li>
  );
});
