// The viewing session's service calls.
import type { ApiClient } from '../../core/api-client';
import type { AppliedQuality, QualityMode, StopReason, StreamTicket, ViewingEventType } from './viewing-types';

export interface ViewingCalls {
  requestTicket(vmId: string, displayId: string | null, qualityMode: QualityMode | null): Promise<StreamTicket>;
  stop(sessionId: string, reason: StopReason | null): Promise<void>;
  /** Outside the API client, so it outlives the page; never waits, never fails. */
  stopKeepAlive(sessionId: string, reason?: StopReason): void;
  logEvent(sessionId: string, eventType: ViewingEventType, metadata: Record<string, unknown> | null): Promise<void>;
  changeQuality(sessionId: string, qualityMode: QualityMode): Promise<AppliedQuality>;
}

export function viewingCalls(_client: Pick<ApiClient, 'request' | 'origin' | 'getAccessToken'>): ViewingCalls {
  throw new Error('viewingCalls is being built');
}
