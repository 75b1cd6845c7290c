// The Dashboard as the shell shows it: the view with the real service call.
import type { ConsolePageProps } from '../signed-in/console-page';
import { useConsole } from '../signed-in/console-context';
import { fetchActivitySummary } from './api';
import { DashboardView, type SummaryLoader } from './dashboard-view';

const loadSummary: SummaryLoader = (signal) => fetchActivitySummary(new Date(), undefined, signal);

export default function DashboardPage({ search }: ConsolePageProps) {
  const { fleet, account, openLiveView } = useConsole();
  return (
    <DashboardView
      fleet={fleet}
      search={search}
      account={account}
      loadSummary={loadSummary}
      openLiveView={openLiveView}
    />
  );
}
