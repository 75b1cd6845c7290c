// The machine drawer's Guard tab: the guard panel, editable with ManageGitHubGuard.
import { useCapabilities } from '../../core/capabilities';
import type { RequestClient } from '../../core/request/service-call';
import { GuardPanel } from './guard-panel';

export const MANAGE_GUARD = 'ManageGitHubGuard';

export function MachineGuardTab({ machineId, client }: { machineId: string; client: RequestClient }) {
  const capabilities = useCapabilities();
  return (
    <div className="vt-drawer__tab-body">
      <GuardPanel key={machineId} client={client} machineId={machineId} editable={capabilities.has(MANAGE_GUARD)} />
    </div>
  );
}
