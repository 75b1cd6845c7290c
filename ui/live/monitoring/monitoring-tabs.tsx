// The tabs view: machines opened as tabs, remembered between visits, with the
// active tab's machine as one large tile.
import { useEffect, useMemo, useState } from 'react';
import { roleColourVar } from '../../core/colour-roles';
import { CloseIcon, PlusIcon } from '../../core/views/icons';
import { Name } from '../../core/views/name';
import { statusColour, type Workstation } from '../../console/workstations/workstation';
import { tileOrder } from './grid-paging';
import { LiveTile } from './live-tile';
import type { MonitoringServices } from './monitoring-services';
import { activeTab, readOpenTabs, withTabClosed, withTabOpened, writeOpenTabs } from './open-tabs';

export const NO_VMS_OPEN = 'No VMs open';
export const OPEN_VM_HINT = 'Use “Open VM” to add machines as tabs.';

interface Props {
  machines: readonly Workstation[];
  services: MonitoringServices;
  openLiveView(machine: Workstation): void;
}

function StatusDot({ machine }: { machine: Workstation }) {
  return (
    <span
      className="vt-monitoring-dot"
      aria-hidden="true"
      style={{ background: roleColourVar(statusColour(machine.status)) }}
    />
  );
}

const nameOf = (machine: Workstation) => machine.vm || machine.machineCode || machine.id;

export function MonitoringTabs({ machines, services, openLiveView }: Props) {
  const byId = useMemo(() => new Map(machines.map((machine) => [machine.id, machine])), [machines]);
  // Read once when the view opens; from then on the list here is the truth and the store follows it.
  const [open, setOpen] = useState<string[]>(() => readOpenTabs(services.preferences, new Set(byId.keys())));
  const [chosen, setChosen] = useState<string | null>(null);
  const [listShown, setListShown] = useState(false);

  useEffect(() => writeOpenTabs(services.preferences, open), [open, services.preferences]);

  const tabs = open.map((id) => byId.get(id)).filter((machine): machine is Workstation => machine !== undefined);
  const active = activeTab(
    chosen,
    tabs.map((machine) => machine.id),
  );
  const activeMachine = active === null ? null : (byId.get(active) ?? null);
  const closed = tileOrder(machines.filter((machine) => !open.includes(machine.id)));

  const openTab = (id: string) => {
    setOpen((now) => withTabOpened(now, id));
    setChosen(id);
    setListShown(false);
  };

  return (
    <div className="vt-monitoring-tabs">
      <div className="vt-monitoring-tabs__row">
        {tabs.length > 0 && (
          <ul className="vt-monitoring-tabs__list" aria-label="Open machines">
            {tabs.map((machine) => (
              <li
                key={machine.id}
                className={`vt-monitoring-tab${machine.id === active ? ' vt-monitoring-tab--active' : ''}`}
                data-tab={machine.id}
              >
                <button
                  type="button"
                  className="vt-monitoring-tab__choose"
                  aria-current={machine.id === active ? 'true' : undefined}
                  onClick={() => setChosen(machine.id)}
                >
                  <StatusDot machine={machine} />
                  <Name>{nameOf(machine)}</Name>
                </button>
                <button
                  type="button"
                  className="vt-monitoring-tab__close"
                  aria-label={`Close ${nameOf(machine)}`}
                  onClick={() => setOpen((now) => withTabClosed(now, machine.id))}
                >
                  <CloseIcon size={12} />
                </button>
              </li>
            ))}
          </ul>
        )}
        {closed.length > 0 && (
          <div className="vt-monitoring-open">
            <button
              type="button"
              className="vt-button vt-button--small"
              aria-expanded={listShown}
              onClick={() => setListShown((shown) => !shown)}
            >
              <PlusIcon size={14} /> Open VM
            </button>
            {listShown && (
              <ul className="vt-monitoring-open__list vt-glass" aria-label="Machines to open">
                {closed.map((machine) => (
                  <li key={machine.id}>
                    <button type="button" className="vt-monitoring-open__item" onClick={() => openTab(machine.id)}>
                      <StatusDot machine={machine} />
                      <span className="vt-monitoring-open__name">
                        <Name>{nameOf(machine)}</Name>
                      </span>
                      <span className="vt-monitoring-open__employee">
                        <Name>{machine.employee}</Name>
                      </span>
                    </button>
                  </li>
                ))}
              </ul>
            )}
          </div>
        )}
      </div>
      {activeMachine === null ? (
        <div className="vt-monitoring-empty">
          <p className="vt-monitoring-empty__title">{NO_VMS_OPEN}</p>
          <p>{OPEN_VM_HINT}</p>
        </div>
      ) : (
        <div className="vt-tile-grid vt-tile-grid--single">
          <LiveTile
            key={activeMachine.id}
            machine={activeMachine}
            large
            services={services}
            openLiveView={openLiveView}
          />
        </div>
      )}
    </div>
  );
}
