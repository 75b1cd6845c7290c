// The Screen Recordings page: the save panel, the employees the search lets
// through, and the chosen employee's recordings.
import { useMemo } from 'react';
import { useConsole } from '../../console/signed-in/console-context';
import type { ConsolePageProps } from '../../console/signed-in/console-page';
import type { FleetSnapshot } from '../../console/workstations/fleet-store';
import { capabilityCache, useCapabilities, type CapabilityCache } from '../../core/capabilities';
import { LoadingIndicator } from '../../core/views/loading-indicator';
import { EmployeeHeading, EmployeeList, useEmployeeChoice } from '../employee-list/employee-list';
import { resultSuffix } from '../employee-list/employee-search';
import type { MediaArchiver } from '../archiver/media-archiver';
import { SavePanel, type SavePanelHost } from '../save-panel/save-panel';
import { RecordingsList } from './recordings-list';
import { defaultRecordingsServices, type RecordingsServices } from './recordings-services';
import './recordings-page.css';

export const SUBTITLE =
  "Session recordings uploaded by each employee's agent (a new 5-minute clip after each one). Select an employee to review theirs.";

export interface RecordingsPageProps {
  fleet: FleetSnapshot;
  search: string;
  archiver: MediaArchiver;
  archiveHost: SavePanelHost;
  services: RecordingsServices;
  capabilities?: CapabilityCache;
}

export function RecordingsPage({
  fleet,
  search,
  archiver,
  archiveHost,
  services,
  capabilities = capabilityCache,
}: RecordingsPageProps) {
  const granted = useCapabilities(capabilities);
  const choice = useEmployeeChoice(fleet.machines, search);
  const suffix = resultSuffix(search, choice.listed.length);
  const shown = choice.shown;

  let body;
  if (!fleet.loaded && fleet.machines.length === 0) body = <LoadingIndicator />;
  else if (fleet.machines.length === 0)
    body = (
      <div className="vt-recordings-page__none">
        <p className="vt-recordings-page__none-title">No employees enrolled yet</p>
        <p>Recordings appear here once an enrolled machine uploads them.</p>
      </div>
    );
  else
    body = (
      <div className="vt-media-columns">
        <EmployeeList employees={choice.listed} shownId={shown?.id ?? null} onChoose={choice.choose} />
        <div className="vt-media-chosen">
          {shown === null ? (
            <p className="vt-recordings-page__pick">Select an employee to view recordings.</p>
          ) : (
            <>
              <EmployeeHeading employee={shown} />
              <RecordingsList
                key={shown.id}
                vmId={shown.id}
                employeeName={shown.employee}
                canDelete={granted.has('DeleteRecordings')}
                services={services}
              />
            </>
          )}
        </div>
      </div>
    );

  return (
    <div className="vt-recordings-page">
      <header className="vt-recordings-page__head">
        <h2 className="vt-recordings-page__title">
          Screen Recordings
          {suffix !== '' && <span className="vt-recordings-page__results"> {suffix}</span>}
        </h2>
        <p className="vt-recordings-page__subtitle">{SUBTITLE}</p>
      </header>
      <SavePanel archiver={archiver} host={archiveHost} />
      {body}
    </div>
  );
}

/** The page as the console shows it: the fleet, the archiver and the real services. */
export default function RecordingsConsolePage({ search }: ConsolePageProps) {
  const { fleet, archiver, archiveHost } = useConsole();
  const services = useMemo(
    () => ({ ...defaultRecordingsServices, archiver, host: archiveHost }),
    [archiver, archiveHost],
  );
  return (
    <RecordingsPage fleet={fleet} search={search} archiver={archiver} archiveHost={archiveHost} services={services} />
  );
}
