// The console's Policies page: the monitoring policy editor for the whole fleet,
// the website filter, then the time limits for every computer.
import { apiClient } from '../../core/api-client';
import type { ConsolePageProps } from '../../console/signed-in/console-page';
import { useConsole } from '../../console/signed-in/console-context';
import { WebFilterCard } from '../guard/web-filter-card';
import { EveryComputerLimitsCard } from '../time-limits/every-computer-limits-card';
import { PoliciesView } from './policies-view';

export default function PoliciesPage(_props: ConsolePageProps) {
  const { fleet, role, refreshWatchLists } = useConsole();
  return (
    <PoliciesView
      client={apiClient}
      machines={fleet.machines}
      onMaintenanceChanged={refreshWatchLists}
      renderFilterCard={(edited) => (
        <WebFilterCard client={apiClient} switches={edited} superAdministrator={role === 'SuperAdministrator'} />
      )}
    >
      <EveryComputerLimitsCard client={apiClient} superAdministrator={role === 'SuperAdministrator'} />
    </PoliciesView>
  );
}
