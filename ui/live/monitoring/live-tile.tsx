// One workstation as a live tile: its state, and once "Start viewing" is
// pressed its screen, view-only and silent, through a live view of its own.
import { useCallback, useEffect, useId, useState, type MouseEvent } from 'react';
import { roleColourVar } from '../../core/colour-roles';
import { avatarPair } from '../../core/format/avatar-colours';
import { Name } from '../../core/views/name';
import { StatusPill } from '../../console/workstations/status-pill';
import { statusLabel, type Workstation } from '../../console/workstations/workstation';
import { LockIcon, OfflineIcon, PopOutIcon } from '../../core/views/icons';
import type { MonitoringServices } from './monitoring-services';
import { SECURE_TEXT, statisticsItems } from './statistics-line';
import { isLive, LIVE_BADGE, presenceFooter } from './tile-presence';
import {
  CONNECTING_TEXT,
  CONNECTION_FAILED,
  liveViewWanted,
  NOTIFIES,
  POP_OUT_HINT,
  START_VIEWING,
  tileAlert,
  tileState,
  TRY_AGAIN,
  VIEW_ONLY,
} from './tile-state';
import { TileVideo } from './tile-video';
import { usePresence } from './use-presence';
import { useTileLiveView } from './use-tile-live-view';

interface Props {
  machine: Workstation;
  large: boolean;
  services: MonitoringServices;
  openLiveView(machine: Workstation): void;
}

const keepInside = (event: MouseEvent) => event.stopPropagation();

export function LiveTile({ machine, large, services, openLiveView }: Props) {
  const labelId = useId();
  const connected = machine.status === 'connected';
  const [viewing, setViewing] = useState(false);
  const stopViewing = useCallback(() => setViewing(false), []);
  const live = useTileLiveView(machine.id, liveViewWanted(connected, viewing), services, stopViewing);
  const presence = usePresence(machine.id, connected, services.loadPresence);

  // A machine that leaves "connected" takes the viewing with it.
  useEffect(() => {
    if (!connected) setViewing(false);
  }, [connected]);

  const state = tileState(connected, viewing, live.media);
  const liveNow = connected && isLive(presence);
  const footer = presenceFooter(presence);
  const alert = tileAlert(live.media, machine.captureState, live.stalled);
  const name = machine.vm || machine.machineCode || machine.id;
  const [from, to] = avatarPair(machine.initials);

  const classes = ['vt-tile'];
  if (large) classes.push('vt-tile--large');
  if (liveNow) classes.push('vt-tile--live');
  if (connected) classes.push('vt-tile--openable');

  return (
    <article
      className={classes.join(' ')}
      aria-labelledby={labelId}
      data-machine={machine.id}
      data-tile-state={state}
      onClick={connected ? () => openLiveView(machine) : undefined}
    >
      <span id={labelId} hidden>
        <Name>{name}</Name>
      </span>
      <div className="vt-tile__frame">
        <TileVideo stream={live.stream} hidden={state !== 'watching'} />
        {state === 'notConnected' && (
          <div className="vt-tile__middle vt-tile__offline">
            <OfflineIcon />
            <span>{statusLabel(machine.status)}</span>
          </div>
        )}
        {state === 'ready' && (
          <div className="vt-tile__middle">
            <button
              type="button"
              className="vt-button vt-button--primary"
              onClick={(event) => {
                keepInside(event);
                setViewing(true);
              }}
            >
              {START_VIEWING}
              <span className="visually-hidden">
                {' '}
                <Name>{name}</Name>
              </span>
            </button>
            <span className="vt-tile__notice">
              {NOTIFIES} <Name>{machine.employee}</Name>
            </span>
          </div>
        )}
        {state === 'connecting' && (
          <div className="vt-tile__middle" role="status">
            <span className="vt-spinner" aria-hidden="true" />
            <span>{CONNECTING_TEXT}</span>
          </div>
        )}
        {state === 'failed' && (
          <div className="vt-tile__middle">
            <span className="vt-tile__failed">{CONNECTION_FAILED}</span>
            <button
              type="button"
              className="vt-button vt-button--small"
              onClick={(event) => {
                keepInside(event);
                setViewing(false);
              }}
            >
              {TRY_AGAIN}
            </button>
          </div>
        )}
        <div className="vt-tile__badges">
          <span className="vt-tile__badge">{VIEW_ONLY}</span>
          {liveNow && (
            <span className="vt-tile__badge vt-tile__badge--live">
              <span className="vt-tile__live-dot" aria-hidden="true" />
              {LIVE_BADGE}
            </span>
          )}
        </div>
        <StatusPill status={machine.status} className="vt-tile__status" />
        {alert !== null && (
          <div className="vt-tile__alert" role="status">
            {alert}
          </div>
        )}
        <button
          type="button"
          className="vt-tile__pop-out"
          title={POP_OUT_HINT}
          aria-label={`${POP_OUT_HINT}: ${name}`}
          onClick={(event) => {
            keepInside(event);
            openLiveView(machine);
          }}
        >
          <PopOutIcon />
        </button>
      </div>
      {state === 'watching' && (
        <ul className="vt-tile__statistics" aria-label="Stream statistics">
          {statisticsItems(live.applied, live.statistics).map((item) => (
            <li key={item.key} title={item.hint ?? undefined} data-statistic={item.key}>
              {item.text}
            </li>
          ))}
          <li className="vt-tile__secure" data-statistic="secure">
            <LockIcon /> {SECURE_TEXT}
          </li>
        </ul>
      )}
      <footer className="vt-tile__footer">
        <span
          className="vt-avatar vt-avatar--initials vt-tile__avatar"
          aria-hidden="true"
          style={{ backgroundImage: `linear-gradient(135deg, ${roleColourVar(from)}, ${roleColourVar(to)})` }}
        >
          {machine.initials}
        </span>
        <span className="vt-tile__who">
          <span className="vt-tile__employee">{machine.employee}</span>
          <span className="vt-tile__machine">{name}</span>
        </span>
        {footer !== null && (
          <span className="vt-tile__presence" title={footer.hint ?? undefined} data-presence>
            {footer.text}
          </span>
        )}
      </footer>
    </article>
  );
}
