// PLACEHOLDER: replaced by the helper that builds this tab.
import type { RequestClient } from '../../core/request/service-call';

export interface MachineSoftwareTabProps {
  machineId: string;
  /** SuperAdministrator or Administrator: may change what the tab shows. */
  canManage: boolean;
  client: RequestClient;
}

export function MachineSoftwareTab(_props: MachineSoftwareTabProps) {
  return null;
}
