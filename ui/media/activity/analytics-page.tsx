// The Analytics page inside the console: the fleet and the role from the shell.
import { apiClient } from '../../core/api-client';
import { useConsole } from '../../console/signed-in/console-context';
import { AnalyticsView } from './analytics-view';

export default function AnalyticsPage() {
  const { fleet, role } = useConsole();
  return <AnalyticsView client={apiClient} machines={fleet.machines} role={role} />;
}
