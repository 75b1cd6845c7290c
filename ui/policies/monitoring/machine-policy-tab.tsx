// PLACEHOLDER: replaced by the helper that builds this tab.
import type { RequestClient } from '../../core/request/service-call';

export interface MachinePolicyTabProps {
  machineId: string;
  /** SuperAdministrator or Administrator: may change what the tab shows. */
  canManage: boolean;
  client: RequestClient;
}

export function MachinePolicyTab(_props: MachinePolicyTabProps) {
  return null;
}
