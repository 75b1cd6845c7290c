// The recordings list as a machine's drawer shows it: the machine's employee,
// the shared capability check, and the page's archiver and object URLs.
import { useMemo } from 'react';
import { capabilityCache, useCapabilities, type CapabilityCache } from '../../core/capabilities';
import type { Client } from './api';
import { RecordingsList } from './recordings-list';
import { defaultRecordingsServices } from './recordings-services';

interface Props {
  vmId: string;
  employeeName: string;
  client: Client;
  capabilities?: CapabilityCache;
}

export function MachineRecordingsTab({ vmId, employeeName, client, capabilities = capabilityCache }: Props) {
  const granted = useCapabilities(capabilities);
  const services = useMemo(() => ({ ...defaultRecordingsServices, client }), [client]);
  return (
    <RecordingsList
      vmId={vmId}
      employeeName={employeeName}
      canDelete={granted.has('DeleteRecordings')}
      services={services}
    />
  );
}
