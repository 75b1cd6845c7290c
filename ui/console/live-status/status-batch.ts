// Status changes arrive one hub message at a time, often in bursts. They are
// gathered and handed to the fleet once per animation frame, merged per
// machine, so a burst costs one list update and one drawing.
import type { StatusEvent } from '../workstations/status-event';

/** Schedules one flush; returns a function that cancels it. */
export type FlushScheduler = (flush: () => void) => () => void;

/** What the fleet takes: one call per batch. */
export type StatusChangesSink = (changes: readonly StatusEvent[]) => void;

// Hidden windows get no animation frames; the timer bounds how long a change waits there.
const BACKSTOP_MS = 250;

export const frameScheduler: FlushScheduler = (flush) => {
  let done = false;
  let frame: number | null = null;
  let timer: ReturnType<typeof setTimeout> | null = null;
  const stop = () => {
    done = true;
    if (frame !== null) globalThis.cancelAnimationFrame(frame);
    if (timer !== null) clearTimeout(timer);
  };
  const once = () => {
    if (done) return;
    stop();
    flush();
  };
  if (typeof globalThis.requestAnimationFrame === 'function') frame = globalThis.requestAnimationFrame(once);
  if (!done) timer = setTimeout(once, BACKSTOP_MS);
  return stop;
};

/**
 * Later changes of one machine win; a later change without a last-seen instant
 * keeps the instant of an earlier one, as applying them one by one would.
 */
export function mergeStatusChanges(changes: readonly StatusEvent[]): StatusEvent[] {
  const byId = new Map<string, StatusEvent>();
  for (const change of changes) {
    const earlier = byId.get(change.machineId);
    byId.set(
      change.machineId,
      earlier && change.lastSeenUtc == null ? { ...change, lastSeenUtc: earlier.lastSeenUtc ?? null } : change,
    );
  }
  return [...byId.values()];
}

export interface StatusBatcher {
  push(change: StatusEvent): void;
  /** Applies what is waiting now. */
  flush(): void;
  /** Drops what is waiting (sign-out). */
  clear(): void;
  pending(): number;
}

export function createStatusBatcher(sink: StatusChangesSink, schedule: FlushScheduler = frameScheduler): StatusBatcher {
  let waiting: StatusEvent[] = [];
  let cancel: (() => void) | null = null;

  const flush = () => {
    cancel?.();
    cancel = null;
    if (waiting.length === 0) return;
    const batch = mergeStatusChanges(waiting);
    waiting = [];
    sink(batch);
  };

  return {
    push(change) {
      waiting.push(change);
      cancel ??= schedule(flush);
    },
    flush,
    clear() {
      cancel?.();
      cancel = null;
      waiting = [];
    },
    pending: () => waiting.length,
  };
}

/** The fleet store's side: one update per batch. */
export interface FleetStatusTarget {
  applyStatusEvents(events: readonly StatusEvent[]): void;
}

/** Hands a merged batch to the fleet. */
export function fleetStatusSink(fleet: FleetStatusTarget): StatusChangesSink {
  return (changes) => fleet.applyStatusEvents(changes);
}
