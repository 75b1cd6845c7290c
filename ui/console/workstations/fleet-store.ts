// The fleet's workstation records for the console: replaced whole by every
// successful load, patched by status events in between, emptied at sign-out.
import { useSyncExternalStore } from 'react';
import { apiClient } from '../../core/api-client';
import { isApiError } from '../../core/api-error';
import { loadFleet, MACHINES_FAILED } from './api';
import type { StatusEvent } from './status-event';
import { applyStatusEvent, applyStatusEvents, mapWorkstations, type ServiceMachineRecord, type Workstation } from './workstation';

export interface FleetError {
  message: string;
  code: string | null;
}

export interface FleetSnapshot {
  machines: readonly Workstation[];
  /** A load has succeeded since sign-in: `machines` is a list the service gave, even when empty. */
  loaded: boolean;
  loading: boolean;
  error: FleetError | null;
}

export type FleetLoader = (signal: AbortSignal) => Promise<ServiceMachineRecord[]>;

export interface FleetStore {
  subscribe(listener: () => void): () => void;
  getSnapshot(): FleetSnapshot;
  /** Loads the whole fleet; a newer reload or clear() makes an older result count for nothing. */
  reload(): Promise<void>;
  applyStatusEvent(event: StatusEvent): void;
  /** A burst of status events in one update. */
  applyStatusEvents(events: readonly StatusEvent[]): void;
  /** Drops everything (sign-out); a load still running is abandoned. */
  clear(): void;
}

const EMPTY: FleetSnapshot = { machines: [], loaded: false, loading: false, error: null };

export function createFleetStore(load: FleetLoader): FleetStore {
  let snapshot = EMPTY;
  let running: AbortController | null = null;
  const listeners = new Set<() => void>();

  const set = (next: FleetSnapshot) => {
    if (next === snapshot) return;
    snapshot = next;
    for (const listener of [...listeners]) listener();
  };

  return {
    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
    getSnapshot: () => snapshot,
    async reload() {
      running?.abort();
      const mine = new AbortController();
      running = mine;
      set({ ...snapshot, loading: true });
      try {
        const records = await load(mine.signal);
        if (running !== mine) return;
        set({ machines: mapWorkstations(records), loaded: true, loading: false, error: null });
      } catch (error) {
        if (running !== mine) return;
        // A failed load leaves the previous list in place.
        const message = error instanceof Error && error.message !== '' ? error.message : MACHINES_FAILED;
        set({ ...snapshot, loading: false, error: { message, code: isApiError(error) ? error.code : null } });
      } finally {
        if (running === mine) running = null;
      }
    },
    applyStatusEvent(event) {
      const machines = applyStatusEvent(snapshot.machines, event);
      if (machines !== snapshot.machines) set({ ...snapshot, machines });
    },
    applyStatusEvents(events) {
      const machines = applyStatusEvents(snapshot.machines, events);
      if (machines !== snapshot.machines) set({ ...snapshot, machines });
    },
    clear() {
      running?.abort();
      running = null;
      set(EMPTY);
    },
  };
}

/** The console's fleet. */
export const fleetStore: FleetStore = createFleetStore((signal) => loadFleet(apiClient, signal));

export function useFleet(store: FleetStore): FleetSnapshot {
  return useSyncExternalStore(store.subscribe, store.getSnapshot);
}
