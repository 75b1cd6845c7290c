// Opens a live view: the peer connection, the viewing connection and the offer.
import type { HubTransport } from '../../core/hub/hub-transport';
import type { LiveViewHandle, LiveViewHandlers, LiveViewOptions, StreamTicket } from './viewing-types';

export interface NegotiationDeps {
  transport: HubTransport;
  createPeerConnection?: (configuration: RTCConfiguration) => RTCPeerConnection;
  getUserMedia?: (constraints: MediaStreamConstraints) => Promise<MediaStream>;
  warn?: (message: string) => void;
}

/** The live view, or null when the caller cancelled on the way. */
export function openLiveView(
  _ticket: StreamTicket,
  _handlers: LiveViewHandlers,
  _isCancelled: () => boolean,
  _options: LiveViewOptions,
  _deps: NegotiationDeps,
): Promise<LiveViewHandle | null> {
  throw new Error('openLiveView is being built');
}
