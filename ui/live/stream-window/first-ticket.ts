// The window's first ticket, asked for as soon as the page runs instead of after
// its first render: the session's controller, and when that first ticket settled.
import type { ViewingSessionController } from '../viewing/viewing-types';

export interface EarlyTicketController {
  /** The controller; its first request at the service's own choice adopts the one already out. */
  controller: ViewingSessionController;
  /** Settles once the early request has (it never fails: the controller keeps the outcome). */
  settled: Promise<void>;
}

export function requestFirstTicketNow(controller: ViewingSessionController): EarlyTicketController {
  let early: Promise<void> | null = controller.requestTicket(null, null);
  const settled = early;
  return {
    settled,
    controller: {
      ...controller,
      requestTicket(displayId = null, qualityMode = null) {
        const adopted = early;
        early = null;
        if (adopted !== null && displayId === null && qualityMode === null) return adopted;
        return controller.requestTicket(displayId, qualityMode);
      },
    },
  };
}
