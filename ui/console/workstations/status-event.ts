// A workstation's status change, as the hub's "VmStatusChanged" brings it and
// as the fleet applies it: one form from the wire to the list.

export interface StatusEvent {
  /** The workstation record's id; `id` on the wire. */
  machineId: string;
  /** The service's status word, mapped to a console status when applied. */
  status: string;
  /** Absent or null: the event does not say, and the last-seen text stays. */
  lastSeenUtc?: string | null;
}

/** Null for a message without a machine id; a missing status reads as offline later on. */
export function readStatusEvent(value: unknown): StatusEvent | null {
  if (value === null || typeof value !== 'object' || Array.isArray(value)) return null;
  const message = value as Record<string, unknown>;
  if (typeof message.id !== 'string' || message.id === '') return null;
  return {
    machineId: message.id,
    status: typeof message.status === 'string' ? message.status : '',
    lastSeenUtc: typeof message.lastSeenUtc === 'string' && message.lastSeenUtc !== '' ? message.lastSeenUtc : null,
  };
}
