// The Screenshots page on plain props: the title with the search's count,
// the save panel, and beside the employee list the chosen employee's
// screenshots.
import type { ReactNode } from 'react';
import { LoadingIndicator } from '../../core/views/loading-indicator';
import { FLEET_NOT_LOADED, fleetKnowledge } from '../../console/workstations/fleet-state';
import type { FleetSnapshot } from '../../console/workstations/fleet-store';
import type { Workstation } from '../../console/workstations/workstation';
import { EmployeeHeading, EmployeeList, useEmployeeChoice } from '../employee-list/employee-list';
import { resultSuffix } from '../employee-list/employee-search';
import './screenshots.css';

export const SUBTITLE =
  "Screenshots captured by each employee's agent (every second; an unchanged screen is not stored again). Select an employee to view theirs.";

interface Props {
  fleet: FleetSnapshot;
  search: string;
  /** The save panel above the columns. */
  savePanel: ReactNode;
  /** The chosen employee's screenshots; a new employee gets a fresh one. */
  workstation(employee: Workstation): ReactNode;
}

export function ScreenshotsView({ fleet, search, savePanel, workstation }: Props) {
  const { listed, shown, choose } = useEmployeeChoice(fleet.machines, search);
  const suffix = resultSuffix(search, listed.length);
  const knowledge = fleetKnowledge(fleet);
  return (
    <div className="vt-shots">
      <header className="vt-shots__page-head">
        <h2 className="vt-shots__title">
          Screenshots
          {suffix !== '' && <span className="vt-shots__results">{` ${suffix}`}</span>}
        </h2>
        <p className="vt-shots__subtitle">{SUBTITLE}</p>
      </header>
      {savePanel}
      {fleet.machines.length === 0 ? (
        knowledge === 'loading' ? (
          <LoadingIndicator />
        ) : knowledge === 'unknown' ? (
          // A list that never came is not an empty estate.
          <p className="vt-shots__pick">{FLEET_NOT_LOADED}</p>
        ) : (
          <div className="vt-shots__empty vt-shots__empty--page">
            <p className="vt-shots__empty-title">No employees enrolled yet</p>
            <p>Screenshots appear here once an enrolled machine captures them.</p>
          </div>
        )
      ) : (
        <div className="vt-media-columns">
          <EmployeeList employees={listed} shownId={shown?.id ?? null} onChoose={choose} />
          <section className="vt-media-chosen" aria-label="Employee screenshots">
            {shown === null ? (
              <p className="vt-shots__pick">Select an employee to view screenshots.</p>
            ) : (
              <>
                <EmployeeHeading employee={shown} />
                <div key={shown.id} className="vt-shots__workstation-frame">
                  {workstation(shown)}
                </div>
              </>
            )}
          </section>
        </div>
      )}
    </div>
  );
}
