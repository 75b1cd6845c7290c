// The Live Monitoring page: the fleet as live tiles, in a paged grid or as tabs.
import { useMemo, useState } from 'react';
import type { Workstation } from '../../console/workstations/workstation';
import {
  DEFAULT_TILES_PER_PAGE,
  pageCount,
  pagerShown,
  pageSlice,
  shownPageIndex,
  tileOrder,
  type TilesPerPage,
} from './grid-paging';
import type { MonitoringServices } from './monitoring-services';
import { MonitoringTabs } from './monitoring-tabs';
import { MonitoringToolbar, type GridControls, type MonitoringView } from './monitoring-toolbar';
import { TileGrid } from './tile-grid';
import './monitoring.css';

export const MONITORING_HEADING = 'Live Monitoring';
export const MONITORING_LINE = "Authorized, audited sessions · audio & remote control only with the employee's consent";

interface Props {
  machines: readonly Workstation[];
  services: MonitoringServices;
  openLiveView(machine: Workstation): void;
}

export function LiveMonitoringView({ machines, services, openLiveView }: Props) {
  const [view, setView] = useState<MonitoringView>('grid');
  const [perPage, setPerPage] = useState<TilesPerPage>(DEFAULT_TILES_PER_PAGE);
  const [equalGrid, setEqualGrid] = useState(false);
  const [pageIndex, setPageIndex] = useState(0);

  const ordered = useMemo(() => tileOrder(machines), [machines]);
  const shownIndex = shownPageIndex(pageIndex, ordered.length, perPage);
  const visible = useMemo(() => pageSlice(ordered, shownIndex, perPage), [ordered, shownIndex, perPage]);

  const grid: GridControls = {
    pageIndex: shownIndex,
    pageCount: pageCount(ordered.length, perPage),
    total: ordered.length,
    pagerShown: pagerShown(ordered.length, perPage),
    perPage,
    equalGrid,
    goToPage: (index) => setPageIndex(shownPageIndex(index, ordered.length, perPage)),
    choosePerPage: (choice) => {
      setPerPage(choice);
      setPageIndex(0);
    },
    setEqualGrid,
  };

  return (
    <div className="vt-monitoring">
      <header className="vt-monitoring__head">
        <div>
          <h2 className="vt-monitoring__title">{MONITORING_HEADING}</h2>
          <p className="vt-monitoring__line">{MONITORING_LINE}</p>
        </div>
        <MonitoringToolbar view={view} chooseView={setView} grid={grid} />
      </header>
      {view === 'grid' ? (
        <TileGrid
          machines={visible}
          perPage={perPage}
          equalGrid={equalGrid}
          services={services}
          openLiveView={openLiveView}
        />
      ) : (
        <MonitoringTabs machines={machines} services={services} openLiveView={openLiveView} />
      )}
    </div>
  );
}
