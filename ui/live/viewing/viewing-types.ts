// What a live view is made of, shared by the live session window and the live
// tiles: the stream ticket, the viewing session's calls, the live view handle and
// the statistics shown over the picture.

export const QUALITY_MODES = ['Thumbnail', 'Low', 'Balanced', 'High', 'Native'] as const;
export type QualityMode = (typeof QUALITY_MODES)[number];

export interface IceServerEntry {
  urls: string;
  username?: string;
  credential?: string;
}

export interface AppliedQuality {
  profile: QualityMode;
  /** 0: the source's native resolution. */
  maxWidth: number;
  maxHeight: number;
  targetFps: number;
}

export interface StreamTicket {
  viewingSessionId: string;
  token: string;
  /** As the service sent it; `iceServersFor` makes the peer connection's list. */
  iceServers?: unknown;
  audioPermitted: boolean;
  remoteControlPermitted: boolean;
  twoWayChat: boolean;
  microphonePermitted: boolean;
  appliedQuality?: AppliedQuality;
}

export type ViewingEventType =
  'ConnectionRestored' | 'ConnectionLost' | 'DisplayChanged' | 'FullScreenEntered' | 'FullScreenExited';

export type StopReason = 'Explicit' | 'Closed' | 'TileClosed';

export type ControllerState = 'idle' | 'requesting' | 'authorized' | 'denied';

export interface ControllerSnapshot {
  state: ControllerState;
  ticket: StreamTicket | null;
  error: string | null;
}

/** One live session window's viewing session: its ticket, and ending it. */
export interface ViewingSessionController {
  getSnapshot(): ControllerSnapshot;
  subscribe(listener: () => void): () => void;
  requestTicket(displayId?: string | null, qualityMode?: QualityMode | null): Promise<void>;
  stop(reason: StopReason): Promise<void>;
  stopOnUnload(reason: StopReason): void;
  logEvent(eventType: ViewingEventType, metadata?: Record<string, unknown> | null): void;
}

/** The viewing connection of one session, as the negotiation and the chat use it. */
export interface ViewingSignalling {
  sendOffer(sessionId: string, sdp: string): Promise<void>;
  sendIceCandidateToAgent(sessionId: string, candidateJson: string): Promise<void>;
  sendChat(sessionId: string, text: string): Promise<void>;
  startMicCall(sessionId: string): Promise<void>;
  endMicCall(sessionId: string): Promise<void>;
  stop(): Promise<void>;
}

export interface TalkSender {
  /** Completes when the microphone is open; fails with a text. */
  start(): Promise<void>;
  stop(): void;
}

export interface LiveViewHandlers {
  onStream(stream: MediaStream): void;
  onConnectionLost(): void;
  onSessionEnded(): void;
  onReconnected?(): void;
  onReconnectFailed?(message: string): void;
  onChatMessage?(text: string): void;
  onMicCallAccepted?(): void;
  onMicCallDeclined?(): void;
  onMicCallEnded?(): void;
  onMicCallMuteChanged?(muted: boolean): void;
}

export interface LiveViewOptions {
  enableTalk?: boolean;
}

/** Negotiates a live view for the ticket; nothing when the caller cancelled on the way. */
export type OpenLiveView = (
  ticket: StreamTicket,
  handlers: LiveViewHandlers,
  isCancelled: () => boolean,
  options: LiveViewOptions,
) => Promise<LiveViewHandle | null>;

export interface LiveViewHandle {
  pc: RTCPeerConnection;
  signaling: ViewingSignalling;
  inputChannel: RTCDataChannel | null;
  talk: TalkSender | null;
}

export type MediaState = 'idle' | 'connecting' | 'connected' | 'failed';

/** Display texts; "—" when unknown. */
export interface DisplayStatistics {
  renderedResolution: string;
  fps: string;
  bitrate: string;
  packetLoss: string;
  jitter: string;
  roundTripTime: string;
  codec: string;
}

export interface StatisticsSample {
  timestampMs: number;
  bytesReceived: number;
  packetsReceived: number;
  packetsLost: number;
  framesDecoded: number;
}

export interface FrameProgress {
  framesDecoded: number;
  lastAdvanceMs: number;
}

export const UNKNOWN_STATISTIC = '—';
export const UNKNOWN_STATISTICS: DisplayStatistics = {
  renderedResolution: UNKNOWN_STATISTIC,
  fps: UNKNOWN_STATISTIC,
  bitrate: UNKNOWN_STATISTIC,
  packetLoss: UNKNOWN_STATISTIC,
  jitter: UNKNOWN_STATISTIC,
  roundTripTime: UNKNOWN_STATISTIC,
  codec: UNKNOWN_STATISTIC,
};
export const FROZEN_FEED_TEXT = 'No new frames — feed may be frozen';
