// The workstation's displays, capture size and capture state, reloaded from
// the workstation list every 10 seconds while the window is open.
import { useEffect, useState } from 'react';
import type { ServiceMachineRecord } from '../../console/workstations/workstation';
import { readDisplays, type DisplayEntry } from './window-rules';

export const WORKSTATION_REFRESH_MS = 10_000;

export interface WorkstationFacts {
  displays: DisplayEntry[];
  sourceResolution: string | null;
  captureState: string | null;
}

export const NO_FACTS: WorkstationFacts = { displays: [], sourceResolution: null, captureState: null };

export function factsOf(records: readonly ServiceMachineRecord[], vmId: string): WorkstationFacts | null {
  const record = records.find((candidate) => candidate.id === vmId);
  if (!record) return null;
  return {
    displays: readDisplays(record.displays),
    sourceResolution: typeof record.sourceResolution === 'string' ? record.sourceResolution : null,
    captureState: typeof record.captureState === 'string' ? record.captureState : null,
  };
}

export function useWorkstationFacts(
  vmId: string | null,
  load: () => Promise<readonly ServiceMachineRecord[]>,
): WorkstationFacts {
  const [facts, setFacts] = useState<WorkstationFacts>(NO_FACTS);
  useEffect(() => {
    if (vmId === null) return;
    let closed = false;
    const refresh = () => {
      load().then(
        (records) => {
          const found = factsOf(records, vmId);
          if (!closed && found !== null) setFacts(found);
        },
        // A failed reload keeps what the window already shows.
        () => undefined,
      );
    };
    refresh();
    const timer = setInterval(refresh, WORKSTATION_REFRESH_MS);
    return () => {
      closed = true;
      clearInterval(timer);
    };
  }, [vmId, load]);
  return facts;
}
