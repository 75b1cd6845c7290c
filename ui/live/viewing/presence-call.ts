// Who is viewing a machine: the presence call the live tiles and the machine drawer make.
import { finiteNumber, member, text } from '../../core/request/fields';
import { callForJson, type RequestClient } from '../../core/request/service-call';

export const PRESENCE_FAILED = 'Failed to load VM presence.';

export interface Presence {
  notificationState: string;
  activeViewerCount: number;
}

export async function fetchPresence(client: RequestClient, vmId: string, signal?: AbortSignal): Promise<Presence> {
  const body = await callForJson(client, `/api/vms/${encodeURIComponent(vmId)}/presence`, PRESENCE_FAILED, { signal });
  return {
    notificationState: text(member(body, 'notificationState')),
    activeViewerCount: finiteNumber(member(body, 'activeViewerCount')),
  };
}
