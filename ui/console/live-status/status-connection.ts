// Opening the status connection: the console's subscription to workstation
// status changes and employee break changes.
import type { HubConnectionFactory, HubConnectionPort } from '../../core/hub/hub-connection';

export const VM_STATUS_CHANGED = 'VmStatusChanged';
export const BREAK_CHANGED = 'BreakChanged';

/** "VmStatusChanged" as the console reads it. */
export interface VmStatusChange {
  id: string;
  status: string;
  lastSeenUtc: string | null;
}

export type BreakKind = 'Started' | 'Overstay' | 'Ended' | (string & {});

/** "BreakChanged" as the console reads it. */
export interface BreakChange {
  kind: BreakKind;
  virtualMachineId: string;
  who: string;
  startedUtc: string | null;
  plannedDurationSeconds: number;
  elapsedSeconds: number;
}

function record(value: unknown): Record<string, unknown> | null {
  return value !== null && typeof value === 'object' && !Array.isArray(value) ? (value as Record<string, unknown>) : null;
}

function text(value: unknown): string {
  return typeof value === 'string' ? value : '';
}

function whole(value: unknown): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : 0;
}

/** Null for a message without a machine id; a missing status reads as offline later on. */
export function readVmStatusChange(value: unknown): VmStatusChange | null {
  const message = record(value);
  if (!message || typeof message.id !== 'string' || message.id === '') return null;
  return {
    id: message.id,
    status: text(message.status),
    lastSeenUtc: typeof message.lastSeenUtc === 'string' && message.lastSeenUtc !== '' ? message.lastSeenUtc : null,
  };
}

export function readBreakChange(value: unknown): BreakChange | null {
  const message = record(value);
  if (!message) return null;
  return {
    kind: text(message.kind),
    virtualMachineId: text(message.virtualMachineId),
    who: text(message.who),
    startedUtc: typeof message.startedUtc === 'string' ? message.startedUtc : null,
    plannedDurationSeconds: whole(message.plannedDurationSeconds),
    elapsedSeconds: whole(message.elapsedSeconds),
  };
}

export interface StatusHandlers {
  onVmStatusChanged(change: VmStatusChange): void;
  onBreakChanged?: (change: BreakChange) => void;
}

/**
 * Subscribes the events, then starts the connection. Resolves with the started
 * connection; a failed start rejects (and is not retried here).
 */
export async function openStatusConnection(
  create: HubConnectionFactory,
  handlers: StatusHandlers,
): Promise<HubConnectionPort> {
  const connection = await create();
  connection.on(VM_STATUS_CHANGED, (message) => {
    const change = readVmStatusChange(message);
    if (change) handlers.onVmStatusChanged(change);
  });
  const onBreak = handlers.onBreakChanged;
  if (onBreak) {
    connection.on(BREAK_CHANGED, (message) => {
      const change = readBreakChange(message);
      if (change) onBreak(change);
    });
  }
  await connection.start();
  return connection;
}
