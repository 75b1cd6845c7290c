// Opening the status connection: the console's subscription to workstation
// status changes and employee break changes.
import type { HubChannel, HubMessages, HubTransport } from '../../core/hub/hub-transport';
import { readStatusEvent, type StatusEvent } from '../workstations/status-event';

export const VM_STATUS_CHANGED = 'VmStatusChanged';
export const BREAK_CHANGED = 'BreakChanged';

export type BreakKind = 'Started' | 'Overstay' | 'Ended' | (string & {});

/** "BreakChanged" as the console reads it. */
export interface BreakChange {
  kind: BreakKind;
  /** The workstation record's id; `virtualMachineId` on the wire. */
  machineId: string;
  who: string;
  startedUtc: string | null;
  plannedDurationSeconds: number;
  elapsedSeconds: number;
}

function record(value: unknown): Record<string, unknown> | null {
  return value !== null && typeof value === 'object' && !Array.isArray(value)
    ? (value as Record<string, unknown>)
    : null;
}

function text(value: unknown): string {
  return typeof value === 'string' ? value : '';
}

function whole(value: unknown): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : 0;
}

export function readBreakChange(value: unknown): BreakChange | null {
  const message = record(value);
  if (!message) return null;
  return {
    kind: text(message.kind),
    machineId: text(message.virtualMachineId),
    who: text(message.who),
    startedUtc: typeof message.startedUtc === 'string' ? message.startedUtc : null,
    plannedDurationSeconds: whole(message.plannedDurationSeconds),
    elapsedSeconds: whole(message.elapsedSeconds),
  };
}

export interface StatusHandlers {
  onVmStatusChanged(event: StatusEvent): void;
  onBreakChanged?: (change: BreakChange) => void;
}

/**
 * Subscribes the events, then starts the connection. Resolves with the started
 * connection; a failed start rejects (and is not retried here).
 */
export function openStatusConnection(transport: HubTransport, handlers: StatusHandlers): Promise<HubChannel> {
  const messages: Record<string, (message: unknown) => void> = {
    [VM_STATUS_CHANGED]: (message) => {
      const event = readStatusEvent(message);
      if (event) handlers.onVmStatusChanged(event);
    },
  };
  const onBreak = handlers.onBreakChanged;
  if (onBreak) {
    messages[BREAK_CHANGED] = (message) => {
      const change = readBreakChange(message);
      if (change) onBreak(change);
    };
  }
  return transport.openStatus(messages as HubMessages);
}
