// The Dashboard as the shell shows it: the view with the real service call.
import type { ConsolePageProps } from '../shell/console-page';
import { fetchActivitySummary } from './api';
import { DashboardView, type SummaryLoader } from './dashboard-view';

const loadSummary: SummaryLoader = (signal) => fetchActivitySummary(new Date(), undefined, signal);

export default function DashboardPage(props: ConsolePageProps) {
  return <DashboardView fleet={props.fleet} search={props.search} account={props.account} loadSummary={loadSummary} />;
}
