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

export type ViewingFlag = 'audioPermitted' | 'remoteControlPermitted' | 'twoWayChat' | 'microphonePermitted';

/** How the scripted employee answers; members left out take their defaults. */
export interface EmployeeScript {
  /** echo (default): "Received: {text}", or the next of `replies`; silent: no answer; refuse: the send fails. */
  chat?: 'echo' | 'silent' | 'refuse';
  /** The failure text of a refused message (default "The employee's chat window is closed."). */
  refusal?: string;
  replies?: string[];
  replyDelayMs?: number;
  /** ring (default): until `employeeCall`; accept or decline after `callDelayMs`. */
  call?: 'ring' | 'accept' | 'decline';
  callDelayMs?: number;
}

export type EmployeeCallAction = 'accept' | 'decline' | 'end' | 'mute' | 'unmute';

export interface EmployeeRecord {
  chat: Array<{ from: 'operator' | 'employee'; text: string; atMs: number }>;
  call: 'idle' | 'ringing' | 'connected';
  muted: boolean;
  calls: Array<{
    startedMs: number;
    ended: 'cancelled' | 'ended-by-operator' | 'declined' | 'ended-by-employee' | 'session-ended' | null;
  }>;
}

export const viewing = {
  async sessions(): Promise<ViewingSessionRecord[]> {
    return ((await control('GET', 'sessions')) as { sessions: ViewingSessionRecord[] }).sessions;
  },
  async agent(sessionId: string): Promise<AgentRecord> {
    return (await control('GET', `sessions/${encodeURIComponent(sessionId)}/agent`)) as AgentRecord;
  },
  async permissions(vmId: string, flags: Partial<Record<ViewingFlag, boolean>>) {
    await control('POST', `vms/${encodeURIComponent(vmId)}/permissions`, flags);
  },
  async end(sessionId: string): Promise<void> {
    await control('POST', `sessions/${encodeURIComponent(sessionId)}/end`);
  },
  async drop(sessionId: string): Promise<void> {
    await control('POST', `sessions/${encodeURIComponent(sessionId)}/drop`);
  },
  /** Replaces the scripted employee's behaviour until the next reset. */
  async employee(script: EmployeeScript): Promise<void> {
    await control('POST', 'employee', script);
  },
  /** The employee writes to the session's console ("ChatMessage"). */
  async employeeSays(sessionId: string, text: string): Promise<void> {
    await control('POST', `sessions/${encodeURIComponent(sessionId)}/employee/chat`, { text });
  },
  /** The employee acts on the session's call; fails (409) when the call is not in the state the act needs. */
  async employeeCall(sessionId: string, action: EmployeeCallAction): Promise<void> {
    await control('POST', `sessions/${encodeURIComponent(sessionId)}/employee/call`, { action });
  },
  async employeeRecord(sessionId: string): Promise<EmployeeRecord> {
    return (await control('GET', `sessions/${encodeURIComponent(sessionId)}/employee`)) as EmployeeRecord;
  },
};
