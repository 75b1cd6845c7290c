// The details drawer of one machine. It works on the record as it was when it
// opened: later status events change the table, not the drawer.
import { useEffect, useId, useRef, useState, type KeyboardEvent } from 'react';
import { CloseIcon } from '../../core/views/icons';
import { errorMessage } from '../../core/api-error';
import { Avatar } from '../../core/views/avatar';
import { Modal } from '../../core/views/modal';
import { Name } from '../../core/views/name';
import { STANDARD_THRESHOLDS, usageGauge } from '../workstations/gauges';
import { StatusPill } from '../workstations/status-pill';
import { readingsCurrent, withStatus, type ConsoleStatus, type Workstation } from '../workstations/workstation';
import { disconnectMachine, fetchPresence, type EnrollmentToken, type IssuedCertificate, type Presence } from './api';
import { ActivityTab } from './activity-tab';
import { MachineReportTab } from '../../media/activity/machine-report-tab';
import { CertificatesTab } from './certificates-tab';
import { DRAWER_TABS, viewerLine, type DrawerTab } from './machine-rules';
import type { MachineServices } from './machine-services';
import { MachineRecordingsTab } from '../../media/recordings/machine-recordings-tab';
import { MetricsTab } from './metrics-tab';
import { MachinePolicyTab } from '../../policies/monitoring/machine-policy-tab';
import { MachineGuardTab } from '../../policies/guard/machine-guard-tab';
import { MachineLimitsTab } from '../../policies/time-limits/machine-limits-tab';
import { MachineSoftwareTab } from '../../policies/approvals/machine-software-tab';
import { MachineTransfersTab } from '../../policies/approvals/machine-transfers-tab';
import { OverviewTab } from './overview-tab';
import { useUninstallPassword } from './uninstall-password';
import { drawerStreamAction } from './live-view-action';
import { UsageBar } from './usage-bar';
import './machines.css';

export const PRESENCE_UNAVAILABLE = 'Viewing state unavailable — could not reach the presence endpoint.';

interface Props {
  machine: Workstation;
  superAdministrator: boolean;
  /** Whether the administrator's role may change the machine's policy, limits and approvals. */
  canManage: boolean;
  services: MachineServices;
  /** A save changed the machine's maintenance mode: the console's lists ask again. */
  onMaintenanceChanged(): void;
  onClose(): void;
  /** Closes the drawer and opens the machine's live view. */
  onOpenLiveView(machine: Workstation): void;
  /** The machine was deleted from the drawer. */
  onDeleted(): void;
}

/** Asks who is watching the machine now and every interval, while the drawer is open. */
function usePresence(machineId: string, poll: boolean, services: MachineServices) {
  const [presence, setPresence] = useState<Presence | null>(null);
  const [failed, setFailed] = useState(false);
  useEffect(() => {
    if (!poll) return;
    const controller = new AbortController();
    const ask = () => {
      fetchPresence(machineId, services.client, controller.signal).then(
        (answer) => {
          if (controller.signal.aborted) return;
          setPresence(answer);
          setFailed(false);
        },
        () => {
          if (!controller.signal.aborted) setFailed(true);
        },
      );
    };
    ask();
    const timer = setInterval(ask, services.presenceIntervalMs);
    return () => {
      controller.abort();
      clearInterval(timer);
    };
  }, [machineId, poll, services]);
  return { presence, failed };
}

export function MachineDrawer({
  machine,
  superAdministrator,
  canManage,
  services,
  onMaintenanceChanged,
  onClose,
  onOpenLiveView,
  onDeleted,
}: Props) {
  const id = useId();
  const [tab, setTab] = useState<DrawerTab>('overview');
  const [statusOverride, setStatusOverride] = useState<ConsoleStatus | null>(null);
  const [disconnecting, setDisconnecting] = useState(false);
  const [banner, setBanner] = useState<string | null>(null);
  const [token, setToken] = useState<EnrollmentToken | null>(null);
  const [issued, setIssued] = useState<IssuedCertificate | null>(null);
  const password = useUninstallPassword(machine.id, services.client);
  // Decided once: a machine that connects later is not polled until reopened.
  const [pollPresence] = useState(machine.status === 'connected');
  const shownStatus = statusOverride ?? machine.status;
  // After a disconnect neither the readings nor the presence are the machine's now.
  const shown = withStatus(machine, shownStatus);
  const presenceCurrent = pollPresence && readingsCurrent(shownStatus);
  const { presence, failed: presenceFailed } = usePresence(machine.id, presenceCurrent, services);
  const closeButton = useRef<HTMLButtonElement>(null);
  const tabButtons = useRef<Map<DrawerTab, HTMLButtonElement>>(new Map());
  const open = useRef(true);
  useEffect(
    () => () => {
      open.current = false;
    },
    [],
  );
  const [top, setTop] = useState<number | null>(null);
  useEffect(() => {
    // Below the top bar, wherever the frame has put it.
    const bar = document.querySelector('.vt-topbar');
    if (bar) setTop(Math.round(bar.getBoundingClientRect().bottom));
  }, []);

  const disconnect = async () => {
    if (disconnecting) return;
    setDisconnecting(true);
    setBanner(null);
    try {
      await disconnectMachine(machine.id, services.client);
      if (open.current) setStatusOverride('offline');
    } catch (error) {
      if (open.current) setBanner(errorMessage(error, 'Failed to disconnect the machine.'));
    } finally {
      if (open.current) setDisconnecting(false);
    }
  };

  const onTabKey = (event: KeyboardEvent<HTMLDivElement>) => {
    const index = DRAWER_TABS.findIndex((entry) => entry.id === tab);
    let next = index;
    if (event.key === 'ArrowRight') next = (index + 1) % DRAWER_TABS.length;
    else if (event.key === 'ArrowLeft') next = (index - 1 + DRAWER_TABS.length) % DRAWER_TABS.length;
    else if (event.key === 'Home') next = 0;
    else if (event.key === 'End') next = DRAWER_TABS.length - 1;
    else return;
    event.preventDefault();
    const target = DRAWER_TABS[next]?.id ?? 'overview';
    setTab(target);
    tabButtons.current.get(target)?.focus();
  };

  const viewers = presence ? viewerLine(presence.activeViewerCount) : null;
  const stream = drawerStreamAction(shownStatus);
  const live = presence?.notificationState === 'LiveMonitoringActive';

  return (
    <Modal labelledBy={`${id}-title`} closable onDismiss={onClose} initialFocus={closeButton} className="vt-drawer">
      <div className="vt-drawer__inner" style={top !== null ? { top } : undefined} data-top={top ?? undefined}>
        <header className="vt-drawer__header">
          <div className="vt-drawer__who">
            <Avatar name={machine.employee} size={44} />
            <div className="vt-drawer__who-text">
              <h2 id={`${id}-title`} className="vt-drawer__name">
                {machine.employee || machine.vm}
              </h2>
              <p className="vt-drawer__meta">
                <Name>{machine.dept}</Name> · {machine.email ? <Name>{machine.email}</Name> : '—'}
              </p>
            </div>
            <button
              ref={closeButton}
              type="button"
              className="vt-drawer__close"
              aria-label="Close details"
              onClick={onClose}
            >
              <CloseIcon size={16} />
            </button>
          </div>
          <div className="vt-drawer__status">
            <StatusPill status={shownStatus} />
            <span aria-hidden="true">·</span>
            <span className="vt-drawer__machine">{machine.vm}</span>
            {superAdministrator && (
              <button
                type="button"
                className="vt-button vt-button--danger vt-button--small vt-drawer__disconnect"
                title={`Force this machine's agent offline now (POST /api/vms/${machine.id}/disconnect)`}
                disabled={disconnecting || shownStatus === 'offline'}
                onClick={() => void disconnect()}
              >
                {disconnecting ? 'Disconnecting…' : 'Disconnect'}
              </button>
            )}
          </div>
          {banner && (
            <p className="vt-drawer__error" role="alert">
              {banner}
            </p>
          )}
          {presenceCurrent && (presence || presenceFailed) && (
            <div className="vt-drawer__presence" role="status">
              {presence ? (
                <>
                  <span className={`vt-watch-state ${live ? 'vt-watch-state--live' : 'vt-watch-state--idle'}`}>
                    <span className="vt-watch-state__dot" aria-hidden="true" />
                    {live ? 'Live Monitoring Active' : 'Monitoring System Active'}
                  </span>
                  {viewers && <span className="vt-drawer__viewers">{viewers}</span>}
                </>
              ) : (
                <span className="vt-drawer__muted">{PRESENCE_UNAVAILABLE}</span>
              )}
            </div>
          )}
          <div className="vt-drawer__bars">
            <HeaderBar label="CPU" value={shown.cpu} />
            <HeaderBar label="RAM" value={shown.ram} />
            <HeaderBar label="NET" value={shown.net} />
          </div>
        </header>
        <div className="vt-drawer__tabs" role="tablist" aria-label="Machine details" onKeyDown={onTabKey}>
          {DRAWER_TABS.map((entry) => (
            <button
              key={entry.id}
              ref={(element) => {
                if (element) tabButtons.current.set(entry.id, element);
                else tabButtons.current.delete(entry.id);
              }}
              type="button"
              role="tab"
              id={`${id}-tab-${entry.id}`}
              aria-selected={tab === entry.id}
              aria-controls={`${id}-panel`}
              tabIndex={tab === entry.id ? 0 : -1}
              className={`vt-drawer__tab${tab === entry.id ? ' vt-drawer__tab--current' : ''}`}
              onClick={() => setTab(entry.id)}
            >
              {entry.label}
            </button>
          ))}
        </div>
        <div
          className="vt-drawer__panel"
          role="tabpanel"
          id={`${id}-panel`}
          aria-labelledby={`${id}-tab-${tab}`}
          tabIndex={0}
        >
          {tab === 'overview' && (
            <OverviewTab
              machine={machine}
              shownStatus={shownStatus}
              superAdministrator={superAdministrator}
              services={services}
              token={token}
              onToken={setToken}
              password={password}
              onDeleted={onDeleted}
            />
          )}
          {tab === 'policy' && (
            <MachinePolicyTab
              machineId={machine.id}
              canManage={canManage}
              client={services.client}
              onMaintenanceChanged={onMaintenanceChanged}
            />
          )}
          {tab === 'guard' && <MachineGuardTab machineId={machine.id} client={services.client} />}
          {tab === 'software' && (
            <MachineSoftwareTab machineId={machine.id} canManage={canManage} client={services.client} />
          )}
          {tab === 'limits' && (
            <MachineLimitsTab machineId={machine.id} canManage={canManage} client={services.client} />
          )}
          {tab === 'transfers' && (
            <MachineTransfersTab machineId={machine.id} canManage={canManage} client={services.client} />
          )}
          {tab === 'metrics' && <MetricsTab machine={machine} shownStatus={shownStatus} />}
          {tab === 'activity' && <ActivityTab machineId={machine.id} client={services.client} />}
          {tab === 'recordings' && (
            <div className="vt-drawer__tab-body">
              <MachineRecordingsTab vmId={machine.id} employeeName={machine.employee} client={services.client} />
            </div>
          )}
          {tab === 'report' && <MachineReportTab machineId={machine.id} client={services.client} />}
          {tab === 'certificates' && (
            <CertificatesTab
              machineId={machine.id}
              machineCode={machine.machineCode || machine.id}
              services={services}
              issued={issued}
              onIssued={setIssued}
            />
          )}
        </div>
        <footer className="vt-drawer__footer">
          <button
            type="button"
            className="vt-button vt-button--primary"
            disabled={!stream.enabled}
            onClick={() => onOpenLiveView(machine)}
          >
            {stream.label}
          </button>
          <button type="button" className="vt-button" onClick={onClose}>
            Close
          </button>
        </footer>
      </div>
    </Modal>
  );
}

function HeaderBar({ label, value }: { label: string; value: number | null }) {
  return (
    <div className="vt-drawer__bar">
      <span className="vt-drawer__bar-label">{label}</span>
      <UsageBar gauge={usageGauge(value, STANDARD_THRESHOLDS)} label={label} compact />
    </div>
  );
}
