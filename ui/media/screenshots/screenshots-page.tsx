// The Screenshots page: the save panel at its top, then one employee's
// screenshots at a time.
import { useCapabilities } from '../../core/capabilities';
import type { ConsolePageProps } from '../../console/signed-in/console-page';
import { useConsole } from '../../console/signed-in/console-context';
import { RetentionBadgeWithDialog } from '../retention/retention-badge';
import { useRetentionOverview } from '../retention/use-retention-overview';
import { SaveAndClearButton } from '../save-panel/save-and-clear-button';
import { SavePanel } from '../save-panel/save-panel';
import { defaultScreenshotServices } from './screenshot-services';
import { ScreenshotsView } from './screenshots-view';
import { WorkstationView } from './workstation-view';

export const DELETE_CAPABILITY = 'DeleteScreenshots';

export default function ScreenshotsPage({ search }: ConsolePageProps) {
  const { fleet, archiver, archiveHost } = useConsole();
  const canDelete = useCapabilities().has(DELETE_CAPABILITY);
  const retention = useRetentionOverview();
  return (
    <ScreenshotsView
      fleet={fleet}
      search={search}
      savePanel={<SavePanel archiver={archiver} host={archiveHost} />}
      workstation={(employee) => (
        <WorkstationView
          vmId={employee.id}
          employee={employee.employee}
          canDelete={canDelete}
          services={defaultScreenshotServices}
          badge={<RetentionBadgeWithDialog kind="screenshots" retention={retention} />}
          onReload={retention.reload}
          saveAndClear={(onNotice) => (
            <SaveAndClearButton
              vmId={employee.id}
              employeeName={employee.employee}
              onNotice={onNotice}
              archiver={archiver}
              host={archiveHost}
            />
          )}
        />
      )}
    />
  );
}
