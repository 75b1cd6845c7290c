// The Live Monitoring page as the console shows it: the view over the real services.
import { useMemo } from 'react';
import type { ConsolePageProps } from '../../console/signed-in/console-page';
import { useConsole } from '../../console/signed-in/console-context';
import { LiveMonitoringView } from './live-monitoring-view';
import { liveMonitoringServices } from './monitoring-services';

export default function LiveMonitoringPage(_props: ConsolePageProps) {
  const { fleet, openLiveView } = useConsole();
  const services = useMemo(liveMonitoringServices, []);
  return <LiveMonitoringView machines={fleet.machines} services={services} openLiveView={openLiveView} />;
}
