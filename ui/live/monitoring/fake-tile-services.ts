// A tile's service side for tests: tickets and negotiations that the test
// settles, and every call that would reach the service written down in order.
import { vi } from 'vitest';
import type { LiveViewHandle, LiveViewHandlers, StreamTicket } from '../viewing/viewing-types';
import type { TileViewingServices } from './tile-live-view';

interface Pending<T> {
  resolve(value: T): void;
  reject(error: Error): void;
}

export interface FakeNegotiation extends Pending<LiveViewHandle | null> {
  ticket: StreamTicket;
  handlers: LiveViewHandlers;
  isCancelled: () => boolean;
}

export function tileTicket(sessionId: string, over: Partial<StreamTicket> = {}): StreamTicket {
  return {
    viewingSessionId: sessionId,
    token: `token-${sessionId}`,
    audioPermitted: false,
    remoteControlPermitted: false,
    twoWayChat: false,
    microphonePermitted: false,
    appliedQuality: { profile: 'Thumbnail', maxWidth: 480, maxHeight: 270, targetFps: 15 },
    ...over,
  };
}

/** A live view whose statistics report the test sets. */
export function fakeHandle() {
  let report: Record<string, unknown>[] = [];
  const pc = {
    close: vi.fn(),
    getStats: vi.fn(async () => new Map(report.map((entry, index) => [String(index), entry]))),
  };
  const signaling = { stop: vi.fn(async () => undefined) };
  return {
    handle: { pc, signaling, inputChannel: null, talk: null } as unknown as LiveViewHandle,
    pc,
    signaling,
    setReport(entries: Record<string, unknown>[]) {
      report = entries;
    },
  };
}

export function fakeTileServices() {
  const sent: string[] = [];
  const tickets: Array<Pending<StreamTicket> & { vmId: string }> = [];
  const negotiations: FakeNegotiation[] = [];
  const stops: Array<Pending<void> & { sessionId: string }> = [];
  const services: TileViewingServices = {
    calls: {
      requestTicket(vmId, displayId, qualityMode, purpose) {
        sent.push(`ticket ${vmId} ${String(displayId)} ${String(qualityMode)} ${String(purpose)}`);
        return new Promise((resolve, reject) => tickets.push({ vmId, resolve, reject }));
      },
      stop(sessionId, reason) {
        sent.push(`stop ${sessionId} ${String(reason)}`);
        return new Promise((resolve, reject) => stops.push({ sessionId, resolve, reject }));
      },
      stopKeepAlive(sessionId, reason) {
        sent.push(`keep-alive ${sessionId} ${String(reason)}`);
      },
    },
    openLiveView(ticket, handlers, isCancelled, options) {
      sent.push(`negotiate ${ticket.viewingSessionId} ${JSON.stringify(options)}`);
      return new Promise((resolve, reject) => negotiations.push({ ticket, handlers, isCancelled, resolve, reject }));
    },
  };
  return {
    services,
    sent,
    tickets,
    negotiations,
    stops,
    /** Lines that reached the service for stopping sessions. */
    stopLines: () => sent.filter((line) => line.startsWith('stop ') || line.startsWith('keep-alive ')),
  };
}

/** A media stream as a track event carries it: with a picture, or with sound alone. */
export function fakeStream(id: string, kind: 'video' | 'audio' = 'video'): MediaStream {
  const tracks = [{ kind }];
  return {
    id,
    getVideoTracks: () => tracks.filter((track) => track.kind === 'video'),
    getAudioTracks: () => tracks.filter((track) => track.kind === 'audio'),
  } as unknown as MediaStream;
}
