// The presence call a live tile makes for its machine.
import { finiteNumber, member, text } from '../../core/request/fields';
import { callForJson, type RequestClient } from '../../core/request/service-call';
import { PRESENCE_FAILED, type Presence } from './tile-presence';

export async function fetchPresence(client: RequestClient, vmId: string, signal?: AbortSignal): Promise<Presence> {
  const body = await callForJson(client, `/api/vms/${encodeURIComponent(vmId)}/presence`, PRESENCE_FAILED, { signal });
  return {
    notificationState: text(member(body, 'notificationState')),
    activeViewerCount: finiteNumber(member(body, 'activeViewerCount')),
  };
}
