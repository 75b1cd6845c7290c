// The "Varnel AI" side panel: a snapshot of the fleet and the same rule-based
// insights as the dashboard, opened from the top bar on every page.
import { useEffect, useId, useMemo, useRef, type CSSProperties } from 'react';
import { roleColourVar, roleSoftVar, type ColourRole } from '../../core/colour-roles';
import { plainText } from '../../core/format/names-in-text';
import { formatCount } from '../../core/format/numbers';
import { RunningText } from '../../core/views/name';
import { CloseIcon, SparkleIcon } from '../../core/views/icons';
import { NOTHING_KNOWN_TO_REPORT, UNKNOWN_FIGURE, type FleetKnowledge } from '../workstations/fleet-state';
import type { Workstation } from '../workstations/workstation';
import { countFleet, fleetInsights } from './fleet-insights';
import './insights-panel.css';

export const INSIGHTS_PANEL_ID = 'vt-insights-panel';
export const NOTHING_TO_REPORT = 'No VMs are enrolled yet, so there is nothing to report.';
export const INSIGHTS_FOOTER =
  'These are rules over current VM status, not a language model — there is no free-text assistant in this build. Informational only · cannot control employee VMs.';

interface Tile {
  label: string;
  value: string;
  colour: ColourRole;
}

export function snapshotTiles(machines: readonly Workstation[], fleet: FleetKnowledge = 'current'): Tile[] {
  const counts = countFleet(machines);
  const connected = counts.byStatus.connected;
  const offline = counts.byStatus.offline;
  if (fleet === 'unknown') {
    return ['Connected VMs', 'Offline', 'Need attention', 'Total enrolled'].map((label) => ({
      label,
      value: UNKNOWN_FIGURE,
      colour: 'gray3',
    }));
  }
  return [
    {
      label: 'Connected VMs',
      value: `${formatCount(connected)} / ${formatCount(counts.total)}`,
      colour: connected > 0 ? 'green' : 'gray3',
    },
    { label: 'Offline', value: formatCount(offline), colour: offline > 0 ? 'amber' : 'gray3' },
    { label: 'Need attention', value: formatCount(counts.attention), colour: counts.attention > 0 ? 'red' : 'gray3' },
    { label: 'Total enrolled', value: formatCount(counts.total), colour: 'blue' },
  ];
}

interface Props {
  machines: readonly Workstation[];
  fleet: FleetKnowledge;
  onClose(): void;
}

export function InsightsPanel({ machines, fleet, onClose }: Props) {
  const panel = useRef<HTMLElement>(null);
  const headingId = useId();
  const counts = useMemo(() => countFleet(machines), [machines]);
  const known = fleet !== 'unknown';
  const insights = useMemo(() => (known ? fleetInsights(counts) : []), [counts, known]);
  const tiles = useMemo(() => snapshotTiles(machines, fleet), [machines, fleet]);

  useEffect(() => {
    panel.current?.focus();
  }, []);

  useEffect(() => {
    const key = (event: KeyboardEvent) => {
      if (event.key === 'Escape' && !event.defaultPrevented) onClose();
    };
    document.addEventListener('keydown', key);
    return () => document.removeEventListener('keydown', key);
  }, [onClose]);

  return (
    <aside
      ref={panel}
      id={INSIGHTS_PANEL_ID}
      className="vt-insights"
      role="dialog"
      aria-modal="false"
      aria-labelledby={headingId}
      tabIndex={-1}
    >
      <header className="vt-insights__head">
        <span className="vt-insights__mark" aria-hidden="true">
          <SparkleIcon size={20} />
        </span>
        <div className="vt-insights__titles">
          <h2 id={headingId} className="vt-insights__title">
            Varnel AI
          </h2>
          <p className="vt-insights__subtitle">Rule-based system insights</p>
        </div>
        <button
          type="button"
          className="vt-top-button vt-insights__close"
          aria-label="Close Varnel AI"
          title="Close"
          onClick={onClose}
        >
          <CloseIcon />
        </button>
      </header>
      <div className="vt-insights__body" tabIndex={0} aria-label="Insights">
        <h3 className="vt-insights__section">SYSTEM SNAPSHOT</h3>
        <ul className="vt-insights__tiles">
          {tiles.map((tile) => (
            <li
              key={tile.label}
              className="vt-insights__tile"
              style={
                {
                  '--tile-colour': roleColourVar(tile.colour),
                  '--tile-soft': roleSoftVar(tile.colour),
                } as CSSProperties
              }
              data-tile={tile.label}
              data-colour={tile.colour}
            >
              <span className="vt-insights__tile-value">{tile.value}</span>
              <span className="vt-insights__tile-label">{tile.label}</span>
            </li>
          ))}
        </ul>
        <ul className="vt-insights__messages" aria-label="Fleet insights">
          {counts.total === 0 && (
            <li className="vt-insights__bubble">{known ? NOTHING_TO_REPORT : NOTHING_KNOWN_TO_REPORT}</li>
          )}
          {insights.map((insight) => (
            <li
              key={plainText(insight.text)}
              className="vt-insights__bubble vt-insights__bubble--insight"
              style={{ '--bubble-colour': roleColourVar(insight.colour) } as CSSProperties}
              data-colour={insight.colour}
            >
              <RunningText text={insight.text} />
            </li>
          ))}
        </ul>
      </div>
      <footer className="vt-insights__foot">{INSIGHTS_FOOTER}</footer>
    </aside>
  );
}
