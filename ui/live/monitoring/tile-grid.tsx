// One page of tiles, laid out by how many the page holds.
import type { Workstation } from '../../console/workstations/workstation';
import { LiveTile } from './live-tile';
import type { MonitoringServices } from './monitoring-services';
import { isLargeTile, MIN_TILE_WIDTH, tileLayout } from './tile-layout';

interface Props {
  machines: readonly Workstation[];
  perPage: number;
  equalGrid: boolean;
  services: MonitoringServices;
  openLiveView(machine: Workstation): void;
}

export const NO_VMS_REGISTERED = 'No VMs registered yet';

export function TileGrid({ machines, perPage, equalGrid, services, openLiveView }: Props) {
  if (machines.length === 0) return <p className="vt-monitoring-empty">{NO_VMS_REGISTERED}</p>;
  const layout = tileLayout(perPage, equalGrid, machines.length);
  return (
    <div
      className={`vt-tile-grid vt-tile-grid--${layout}`}
      style={{ '--min-tile-width': `${MIN_TILE_WIDTH}px` } as React.CSSProperties}
      data-layout={layout}
    >
      {machines.map((machine, position) => (
        <LiveTile
          key={machine.id}
          machine={machine}
          large={isLargeTile(layout, position)}
          services={services}
          openLiveView={openLiveView}
        />
      ))}
    </div>
  );
}
