// The viewing session's service calls.
import type { ApiClient, FetchFunction } from '../../core/api-client';
import { errorMessage } from '../../core/api-error';
import { finiteNumber, isFields, member, text } from '../../core/request/fields';
import { callService } from '../../core/request/service-call';
import {
  QUALITY_MODES,
  type AppliedQuality,
  type QualityMode,
  type StopReason,
  type StreamTicket,
  type ViewingEventType,
} from './viewing-types';

export const TICKET_FAILED = 'Not authorized to view this VM.';
export const STOP_FAILED = 'Failed to stop viewing session.';
export const EVENT_FAILED = 'Failed to log viewing session event';
export const QUALITY_FAILED = 'Failed to change stream quality.';

/** Who asks for a ticket: a live tile gets the small profile the service keeps for tiles. */
export type TicketPurpose = 'tile';

export interface ViewingCalls {
  requestTicket(
    vmId: string,
    displayId: string | null,
    qualityMode: QualityMode | null,
    purpose?: TicketPurpose,
  ): Promise<StreamTicket>;
  stop(sessionId: string, reason: StopReason | null): Promise<void>;
  /** Outside the API client, so it outlives the page; never waits, never fails. */
  stopKeepAlive(sessionId: string, reason?: StopReason): void;
  logEvent(sessionId: string, eventType: ViewingEventType, metadata: Record<string, unknown> | null): Promise<void>;
  changeQuality(sessionId: string, qualityMode: QualityMode): Promise<AppliedQuality>;
}

export interface ViewingCallsDeps {
  /** The keep-alive stop's own fetch; the page's by default. */
  fetch?: FetchFunction;
  /** Where the events call's failures are written; the console by default. */
  warn?: (...message: unknown[]) => void;
}

const sessionPath = (sessionId: string, rest: string): string =>
  `/api/viewing-sessions/${encodeURIComponent(sessionId)}${rest}`;

function isQualityMode(value: unknown): value is QualityMode {
  return (QUALITY_MODES as readonly unknown[]).includes(value);
}

/** The applied quality, or undefined when the answer carries none that reads. */
export function readAppliedQuality(value: unknown): AppliedQuality | undefined {
  const profile = member(value, 'profile');
  if (!isFields(value) || !isQualityMode(profile)) return undefined;
  return {
    profile,
    maxWidth: finiteNumber(value.maxWidth),
    maxHeight: finiteNumber(value.maxHeight),
    targetFps: finiteNumber(value.targetFps),
  };
}

/** The ticket, or null when it lacks what joining needs. */
export function readStreamTicket(body: unknown): StreamTicket | null {
  const viewingSessionId = text(member(body, 'viewingSessionId'));
  const token = text(member(body, 'token'));
  if (viewingSessionId === '' || token === '') return null;
  const ticket: StreamTicket = {
    viewingSessionId,
    token,
    audioPermitted: member(body, 'audioPermitted') === true,
    remoteControlPermitted: member(body, 'remoteControlPermitted') === true,
    twoWayChat: member(body, 'twoWayChat') === true,
    microphonePermitted: member(body, 'microphonePermitted') === true,
  };
  const iceServers = member(body, 'iceServers');
  if (iceServers !== undefined) ticket.iceServers = iceServers;
  const appliedQuality = readAppliedQuality(member(body, 'appliedQuality'));
  if (appliedQuality) ticket.appliedQuality = appliedQuality;
  return ticket;
}

export function viewingCalls(
  client: Pick<ApiClient, 'request' | 'origin' | 'getAccessToken'>,
  deps: ViewingCallsDeps = {},
): ViewingCalls {
  const post = (body: unknown) => ({ method: 'POST', body: JSON.stringify(body) });
  const warn = deps.warn ?? ((...message: unknown[]) => console.warn(...message));
  const send: FetchFunction = deps.fetch ?? ((input, init) => globalThis.fetch(input, init));

  return {
    async requestTicket(vmId, displayId, qualityMode, purpose) {
      const path = `/api/vms/${encodeURIComponent(vmId)}/stream-ticket`;
      const body = purpose === undefined ? { displayId, qualityMode } : { displayId, qualityMode, purpose };
      const reply = await callService(client, path, TICKET_FAILED, post(body));
      return readStreamTicket(await reply.object()) ?? reply.fail();
    },

    async stop(sessionId, reason) {
      await callService(client, sessionPath(sessionId, '/stop'), STOP_FAILED, post({ reason }));
    },

    stopKeepAlive(sessionId, reason = 'Closed') {
      const headers: Record<string, string> = { 'Content-Type': 'application/json' };
      const token = client.getAccessToken();
      if (token !== null) headers.Authorization = `Bearer ${token}`;
      try {
        send(client.origin + sessionPath(sessionId, '/stop'), {
          method: 'POST',
          keepalive: true,
          headers,
          body: JSON.stringify({ reason }),
        }).catch(() => undefined);
      } catch {
        // The page is going away; nobody is left to tell.
      }
    },

    async logEvent(sessionId, eventType, metadata) {
      try {
        await callService(client, sessionPath(sessionId, '/events'), EVENT_FAILED, post({ eventType, metadata }));
      } catch (error) {
        warn(EVENT_FAILED, eventType, errorMessage(error, EVENT_FAILED));
      }
    },

    async changeQuality(sessionId, qualityMode) {
      const reply = await callService(
        client,
        sessionPath(sessionId, '/quality'),
        QUALITY_FAILED,
        post({ qualityMode }),
      );
      return readAppliedQuality(await reply.object()) ?? reply.fail();
    },
  };
}
