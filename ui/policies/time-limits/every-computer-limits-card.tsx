// PLACEHOLDER: replaced by the helper that builds the time limits.
import type { RequestClient } from '../../core/request/service-call';

export interface EveryComputerLimitsCardProps {
  client: RequestClient;
  /** Only a super administrator may set a limit for every computer. */
  superAdministrator: boolean;
}

export function EveryComputerLimitsCard(_props: EveryComputerLimitsCardProps) {
  return null;
}
