// The stand-in's live-view controls and records as the live window's end-to-end tests use them.
import { standInOrigin } from './stand-in';

async function control(method: string, route: string, body?: unknown): Promise<unknown> {
  const response = await fetch(`${standInOrigin}/__test/viewing/${route}`, {
    method,
    headers: body === undefined ? {} : { 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  if (!response.ok) throw new Error(`test control ${method} ${route}: ${response.status} ${await response.text()}`);
  const text = await response.text();
  return text === '' ? null : (JSON.parse(text) as unknown);
}

export interface ViewingSessionRecord {
  viewingSessionId: string;
  state: 'issued' | 'joined' | 'disconnected' | 'ended';
  virtualMachineId: string;
  stopReason: string | null;
  stopCount: number;
  stops: Array<string | null>;
  events: Array<{ eventType: string; metadata: Record<string, unknown> | null }>;
}

export interface AgentRecord {
  state: string;
  width: number;
  height: number;
  fps: number;
  inputEvents: Array<{ type: string; x?: number; y?: number; key?: string; button?: number; receivedMs: number }>;
  typedText: string;
  pointer: { x: number; y: number };
  talkDetected: boolean;
}

export const viewing = {
  async sessions(): Promise<ViewingSessionRecord[]> {
    return ((await control('GET', 'sessions')) as { sessions: ViewingSessionRecord[] }).sessions;
  },
  async agent(sessionId: string): Promise<AgentRecord> {
    return (await control('GET', `sessions/${encodeURIComponent(sessionId)}/agent`)) as AgentRecord;
  },
  async permissions(vmId: string, flags: Partial<Record<'audioPermitted' | 'remoteControlPermitted', boolean>>) {
    await control('POST', `vms/${encodeURIComponent(vmId)}/permissions`, flags);
  },
  async end(sessionId: string): Promise<void> {
    await control('POST', `sessions/${encodeURIComponent(sessionId)}/end`);
  },
  async drop(sessionId: string): Promise<void> {
    await control('POST', `sessions/${encodeURIComponent(sessionId)}/drop`);
  },
};
