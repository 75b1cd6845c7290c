// One live session window's viewing session: requests its ticket, remembers the
// session and ends it.
import { errorMessage } from '../../core/api-error';
import { createObservableStore, sameMembers } from '../../core/observable-store';
import { TICKET_FAILED, type ViewingCalls } from './viewing-calls';
import type { ControllerSnapshot, ViewingSessionController } from './viewing-types';

export function createViewingSessionController(calls: ViewingCalls, vmId: string | null): ViewingSessionController {
  const store = createObservableStore<ControllerSnapshot>({ state: 'idle', ticket: null, error: null }, sameMembers);
  let sessionId: string | null = null;
  // Only the newest request may settle the state: an older answer arriving late is dropped.
  let latestRequest = 0;

  const forgetSession = (): string | null => {
    const remembered = sessionId;
    sessionId = null;
    return remembered;
  };

  return {
    getSnapshot: store.getSnapshot,
    subscribe: store.subscribe,

    async requestTicket(displayId = null, qualityMode = null) {
      if (vmId === null || vmId === '') return;
      const request = ++latestRequest;
      store.update((current) => ({ ...current, state: 'requesting', error: null }));
      try {
        const ticket = await calls.requestTicket(vmId, displayId, qualityMode);
        if (request !== latestRequest) return;
        sessionId = ticket.viewingSessionId;
        store.set({ state: 'authorized', ticket, error: null });
      } catch (error) {
        if (request !== latestRequest) return;
        store.update((current) => ({ ...current, state: 'denied', error: errorMessage(error, TICKET_FAILED) }));
      }
    },

    async stop(reason) {
      const remembered = forgetSession();
      if (remembered === null) return;
      try {
        await calls.stop(remembered, reason);
      } catch {
        // The session ends on the service's side anyway once its connection goes.
      }
    },

    stopOnUnload(reason) {
      const remembered = forgetSession();
      if (remembered !== null) calls.stopKeepAlive(remembered, reason);
    },

    logEvent(eventType, metadata = null) {
      if (sessionId === null) return;
      void calls.logEvent(sessionId, eventType, metadata).catch(() => undefined);
    },
  };
}
