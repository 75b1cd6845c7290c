// The Virtual Machines page: the fleet inventory with its status filter, the
// details drawer of one machine, registration and deletion.
import { memo, useCallback, useEffect, useMemo, useRef, useState, type CSSProperties } from 'react';
import { roleColourVar, roleSoftVar } from '../../core/colour-roles';
import { errorMessage } from '../../core/api-error';
import { canManage, isSuperAdministrator } from '../../core/permissions';
import { isolateName, joinText, nameOf, type RunningText as Pieces } from '../../core/format/names-in-text';
import { Avatar } from '../../core/views/avatar';
import { PlusIcon } from '../../core/views/icons';
import { ConfirmDialog } from '../../core/views/confirm-dialog';
import { Name, RunningText } from '../../core/views/name';
import { Pager } from '../../core/views/pager';
import type { ConsolePageProps } from '../signed-in/console-page';
import { useConsole, type ConsoleStores } from '../signed-in/console-context';
import { RegistrationDialog } from '../registration/registration-dialog';
import { MEMORY_TABLE_THRESHOLDS, STANDARD_THRESHOLDS, usageGauge } from '../workstations/gauges';
import { StatusPill } from '../workstations/status-pill';
import { statusColour, type Workstation } from '../workstations/workstation';
import { deleteMachine } from './api';
import { MachineDrawer } from './machine-drawer';
import { fleetKnowledge } from '../workstations/fleet-state';
import {
  emptyTableLine,
  filterLabel,
  filterMachines,
  fleetFooterLine,
  resultLine,
  searchHaystack,
  STATUS_FILTERS,
  type StatusFilter,
} from './machine-rules';
import { defaultMachineServices, type MachineServices } from './machine-services';
import { tableViewAction } from './live-view-action';
import { UsageBar } from './usage-bar';
import { useSearchStill } from './use-search-still';
import './machines.css';

// About two screens of rows: each keystroke in the search redraws at most this many.
export const PAGE_SIZE = 25;
export const CLOSE_AFTER_REGISTRATION_MS = 2_000;
export const DELETE_TABLE_FALLBACK = 'Delete failed.';
export const DELETE_EXPLANATION =
  'Permanently removes this machine and its monitoring data (sessions, recordings, activity, policies). The audit trail is kept. This cannot be undone. An employee account attached to it must be deleted first, from Employees.';

// Sized to sit in a small button beside its word.
const VIEW_SPINNER: CSSProperties = {
  display: 'inline-block',
  width: 11,
  height: 11,
  marginRight: 6,
  verticalAlign: -1,
};

const NET_COLOURS: Readonly<Record<string, 'green' | 'blue'>> = { Excellent: 'green', Good: 'blue' };

const COLUMNS = [
  'Employee',
  'VM Name',
  'VM ID',
  'Tailscale IP',
  'OS',
  'Agent',
  'Status',
  'CPU',
  'RAM',
  'Network',
  'Last Seen',
  'Actions',
] as const;
// The lesser columns give way, in this order, when the table is narrower than all twelve
// (the drawer still shows their values); the actions column stays on screen.
const YIELDING: Partial<Record<(typeof COLUMNS)[number], string>> = {
  Agent: 'vt-machines__col--yield-1',
  OS: 'vt-machines__col--yield-2',
  'Tailscale IP': 'vt-machines__col--yield-3',
  Network: 'vt-machines__col--yield-4',
  'VM ID': 'vt-machines__col--yield-5',
};

export type MachinesPageProps = Pick<
  ConsoleStores,
  'fleet' | 'refreshMachines' | 'refreshWatchLists' | 'tamperLockoutIds' | 'maintenanceIds' | 'role' | 'openLiveView'
> &
  Pick<ConsolePageProps, 'search'> & {
    services: MachineServices;
    /** Rows per table page. */
    pageSize?: number;
  };

export function deleteSubject(machine: Workstation): Pieces {
  const parts = [machine.vm, machine.machineCode];
  if (machine.employee.trim() !== '') parts.push(machine.employee);
  return joinText(
    parts.map((part) => [nameOf(part)]),
    ' · ',
  );
}

export function MachinesPage({
  fleet,
  search,
  refreshMachines,
  refreshWatchLists,
  tamperLockoutIds,
  maintenanceIds,
  role,
  openLiveView,
  services,
  pageSize = PAGE_SIZE,
}: MachinesPageProps) {
  const [filter, setFilter] = useState<StatusFilter>('all');
  const [page, setPage] = useState(1);
  const [drawer, setDrawer] = useState<Workstation | null>(null);
  const [registering, setRegistering] = useState(false);
  const [deleting, setDeleting] = useState<Workstation | null>(null);
  const superAdministrator = isSuperAdministrator(role);
  const machines = fleet.machines;
  const knowledge = fleetKnowledge(fleet);

  // The search runs over one prepared text per machine, made once per list.
  const haystacks = useMemo(() => machines.map(searchHaystack), [machines]);
  const rows = useMemo(
    () => filterMachines(machines, filter, search, haystacks),
    [machines, filter, search, haystacks],
  );
  const searchStill = useSearchStill(search);

  // A new filter or search starts at the first page.
  useEffect(() => setPage(1), [filter, search]);
  const lastPage = Math.max(1, Math.ceil(rows.length / pageSize));
  const shownPage = Math.min(page, lastPage);
  const pageRows = rows.slice((shownPage - 1) * pageSize, shownPage * pageSize);

  const closeTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(
    () => () => {
      if (closeTimer.current !== null) clearTimeout(closeTimer.current);
    },
    [],
  );
  const onRegistered = useCallback(() => {
    void refreshMachines();
    if (closeTimer.current !== null) clearTimeout(closeTimer.current);
    closeTimer.current = setTimeout(() => {
      closeTimer.current = null;
      setRegistering(false);
    }, CLOSE_AFTER_REGISTRATION_MS);
  }, [refreshMachines]);
  const closeRegistration = useCallback(() => {
    if (closeTimer.current !== null) clearTimeout(closeTimer.current);
    closeTimer.current = null;
    setRegistering(false);
  }, []);

  const toggleDrawer = useCallback(
    (machine: Workstation) => setDrawer((open) => (open?.id === machine.id ? null : machine)),
    [],
  );

  const confirmDelete = async () => {
    const machine = deleting;
    if (!machine) return;
    try {
      await deleteMachine(machine.id, services.client);
    } catch (error) {
      throw new Error(errorMessage(error, DELETE_TABLE_FALLBACK));
    }
    setDrawer((open) => (open?.id === machine.id ? null : open));
    void refreshMachines();
  };

  const line = resultLine(search, rows.length);
  // The same pager above and below the table.
  const pager = (position: 'top' | 'bottom') => (
    <Pager
      page={shownPage}
      pageSize={pageSize}
      total={rows.length}
      noun="virtual machines"
      position={position}
      onPageChange={setPage}
    />
  );
  return (
    <div className="vt-machines">
      <div className="vt-machines__head">
        <div>
          <h2 className="vt-machines__title">Virtual Machines</h2>
          {line !== null && (
            <p className="vt-machines__results" role="status">
              {line}
            </p>
          )}
        </div>
        <button type="button" className="vt-button vt-button--primary" onClick={() => setRegistering(true)}>
          <PlusIcon /> Add VM
        </button>
      </div>

      <div className="vt-chips" role="group" aria-label="Filter by status">
        {STATUS_FILTERS.map((entry) => {
          const active = entry === filter;
          const colour = entry === 'all' ? 'blue' : statusColour(entry);
          const style = { '--chip-colour': roleColourVar(colour), '--chip-soft': roleSoftVar(colour) } as CSSProperties;
          return (
            <button
              key={entry}
              type="button"
              className={`vt-chip${active ? ' vt-chip--active' : ''}`}
              style={style}
              aria-pressed={active}
              data-filter={entry}
              onClick={() => setFilter(entry)}
            >
              {filterLabel(entry)}
            </button>
          );
        })}
      </div>

      {pager('top')}
      <div className="vt-table-wrap vt-machines__table-wrap">
        <table
          className={`vt-table vt-machines__table${searchStill ? '' : ' vt-machines__table--searching'}`}
          aria-label="Virtual machines"
          aria-busy={fleet.loading && machines.length === 0 ? true : undefined}
        >
          <thead>
            <tr>
              {COLUMNS.map((header) => (
                <th key={header} scope="col" className={YIELDING[header]}>
                  {header}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {pageRows.length === 0 ? (
              <tr className="vt-table__message">
                <td colSpan={COLUMNS.length}>{emptyTableLine(knowledge, fleet.loading, machines.length)}</td>
              </tr>
            ) : (
              pageRows.map((machine, index) => (
                <MachineRow
                  key={machine.id}
                  machine={machine}
                  alternate={index % 2 === 1}
                  open={drawer?.id === machine.id}
                  locked={tamperLockoutIds.has(machine.id)}
                  maintenance={maintenanceIds.has(machine.id)}
                  superAdministrator={superAdministrator}
                  onDetails={toggleDrawer}
                  onDelete={setDeleting}
                  onView={openLiveView}
                />
              ))
            )}
          </tbody>
        </table>
      </div>
      <div className="vt-machines__foot">
        <p className="vt-machines__footer">{fleetFooterLine(rows.length, machines.length, knowledge)}</p>
        <ul className="vt-machines__legend" aria-label="Legend">
          <li style={{ '--dot': roleColourVar('green') } as CSSProperties}>Connected</li>
          <li style={{ '--dot': roleColourVar('amber') } as CSSProperties}>Connecting</li>
          <li style={{ '--dot': roleColourVar('red') } as CSSProperties}>Offline</li>
        </ul>
      </div>
      {pager('bottom')}

      {drawer && (
        <MachineDrawer
          key={drawer.id}
          machine={drawer}
          superAdministrator={superAdministrator}
          canManage={canManage(role)}
          onMaintenanceChanged={refreshWatchLists}
          services={services}
          onClose={() => setDrawer(null)}
          onOpenLiveView={(machine) => {
            setDrawer(null);
            openLiveView(machine);
          }}
          onDeleted={() => {
            setDrawer(null);
            void refreshMachines();
          }}
        />
      )}
      {registering && (
        <RegistrationDialog client={services.client} onClose={closeRegistration} onRegistered={onRegistered} />
      )}
      {deleting && (
        <ConfirmDialog
          title="Delete machine"
          subject={<RunningText text={deleteSubject(deleting)} />}
          explanation={DELETE_EXPLANATION}
          confirmLabel="Yes, delete permanently"
          busyLabel="Deleting…"
          danger
          onConfirm={confirmDelete}
          onClose={() => setDeleting(null)}
        />
      )}
    </div>
  );
}

interface RowProps {
  machine: Workstation;
  alternate: boolean;
  open: boolean;
  locked: boolean;
  maintenance: boolean;
  superAdministrator: boolean;
  onDetails(machine: Workstation): void;
  onDelete(machine: Workstation): void;
  onView(machine: Workstation): void;
}

// Rows re-render only when their own record or marks change, not on every keystroke.
const MachineRow = memo(function MachineRow({
  machine,
  alternate,
  open,
  locked,
  maintenance,
  superAdministrator,
  onDetails,
  onDelete,
  onView,
}: RowProps) {
  const classes = ['vt-table__row'];
  if (alternate) classes.push('vt-table__row--alt');
  if (open) classes.push('vt-machines__row--open');
  const netColour = NET_COLOURS[machine.netLabel];
  const view = tableViewAction(machine.status);
  return (
    <tr className={classes.join(' ')} data-machine={machine.id}>
      <td>
        <div className="vt-machines__employee">
          <Avatar name={machine.employee} size={30} />
          <div>
            <div className="vt-machines__employee-name">{machine.employee}</div>
            <div className="vt-machines__muted">{machine.dept}</div>
          </div>
        </div>
      </td>
      <td className="vt-machines__strong">{machine.vm}</td>
      <td className={`vt-machines__mono ${YIELDING['VM ID']}`}>{machine.machineCode}</td>
      <td className={`vt-machines__mono ${YIELDING['Tailscale IP']}`}>{machine.ip}</td>
      <td className={`vt-machines__wrap ${YIELDING.OS}`}>{machine.os}</td>
      <td className={YIELDING.Agent}>{machine.agent}</td>
      <td>
        <div className="vt-machines__status">
          <StatusPill status={machine.status} />
          {locked && (
            <span className="vt-badge vt-badge--red" title="An employee is locked out over a tamper violation">
              LOCKED
            </span>
          )}
          {maintenance && (
            <span
              className="vt-badge vt-badge--amber"
              title="Maintenance mode is ON — tamper protection is suspended on this machine"
            >
              MAINT
            </span>
          )}
        </div>
      </td>
      <td>
        <UsageBar
          gauge={usageGauge(machine.cpu, STANDARD_THRESHOLDS)}
          label={`CPU of ${isolateName(machine.vm)}`}
          compact
        />
      </td>
      <td>
        <UsageBar
          gauge={usageGauge(machine.ram, MEMORY_TABLE_THRESHOLDS)}
          label={`RAM of ${isolateName(machine.vm)}`}
          compact
        />
      </td>
      <td className={`${netColour ? `vt-text--${netColour}` : 'vt-machines__muted'} ${YIELDING.Network}`}>
        {machine.netLabel}
      </td>
      <td className="vt-machines__muted vt-machines__wrap">{machine.lastSeen}</td>
      <td>
        <div className="vt-machines__actions">
          <button
            type="button"
            className="vt-button vt-button--small vt-button--primary"
            title={view.tooltip}
            disabled={!view.enabled}
            onClick={() => onView(machine)}
          >
            {view.busy && <span className="vt-spinner" style={VIEW_SPINNER} aria-hidden="true" />}
            <span aria-hidden="true">{view.label}</span>
            <span className="visually-hidden">
              {view.label} <Name>{machine.vm}</Name>
            </span>
          </button>
          <button
            type="button"
            className={`vt-button vt-button--small${open ? ' vt-button--primary' : ''}`}
            title="View VM details"
            aria-expanded={open}
            onClick={() => onDetails(machine)}
          >
            <span aria-hidden="true">Details</span>
            <span className="visually-hidden">
              Details of <Name>{machine.vm}</Name>
            </span>
          </button>
          {superAdministrator && (
            <button
              type="button"
              className="vt-button vt-button--danger vt-button--small"
              title={`Delete ${isolateName(machine.vm)}`}
              onClick={() => onDelete(machine)}
            >
              <span aria-hidden="true">Delete</span>
              <span className="visually-hidden">
                Delete <Name>{machine.vm}</Name>
              </span>
            </button>
          )}
        </div>
      </td>
    </tr>
  );
});

/** The page as the console shows it: the shared stores and the real services. */
export default function MachinesConsolePage({ search }: ConsolePageProps) {
  return <MachinesPage {...useConsole()} search={search} services={defaultMachineServices} />;
}
