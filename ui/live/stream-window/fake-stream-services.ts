// In-memory stand-ins for the live window's services, for view tests: a
// viewing session that records what it sends, negotiations the test settles,
// and a window whose platform facts the test sets.
import { vi } from 'vitest';
import { createObservableStore } from '../../core/observable-store';
import type { ServiceMachineRecord } from '../../console/workstations/workstation';
import type { MediaEvent } from '../viewing/media-state';
import type {
  AppliedQuality,
  ControllerSnapshot,
  LiveViewHandle,
  MediaState,
  QualityMode,
  StreamTicket,
  ViewingSessionController,
} from '../viewing/viewing-types';
import { UNKNOWN_STATISTICS } from '../viewing/viewing-types';
import type { TabChannel } from './stream-tabs';
import type { StreamWindowServices } from './stream-window-services';

export function ticketOf(over: Partial<StreamTicket> = {}): StreamTicket {
  return {
    viewingSessionId: 's1',
    token: 'token',
    audioPermitted: false,
    remoteControlPermitted: false,
    twoWayChat: false,
    microphonePermitted: false,
    ...over,
  };
}

/**
 * A viewing session that keeps the session id of its last ticket and forgets it
 * once stopped, writing one line per call that reaches the service.
 */
export function fakeController() {
  const store = createObservableStore<ControllerSnapshot>({ state: 'idle', ticket: null, error: null });
  let remembered: string | null = null;
  const sent: string[] = [];
  const requests: [string | null, QualityMode | null][] = [];
  const controller: ViewingSessionController = {
    getSnapshot: store.getSnapshot,
    subscribe: store.subscribe,
    async requestTicket(displayId = null, qualityMode = null) {
      requests.push([displayId, qualityMode]);
      store.update((now) => ({ ...now, state: 'requesting', error: null }));
    },
    async stop(reason) {
      if (remembered === null) return;
      sent.push(`stop ${remembered} ${reason}`);
      remembered = null;
    },
    stopOnUnload(reason) {
      if (remembered === null) return;
      sent.push(`keep-alive ${remembered} ${reason}`);
      remembered = null;
    },
    logEvent(eventType, metadata) {
      if (remembered === null) return;
      sent.push(`event ${remembered} ${eventType} ${JSON.stringify(metadata ?? null)}`);
    },
  };
  return {
    controller,
    sent,
    requests,
    grant(ticket: StreamTicket) {
      remembered = ticket.viewingSessionId;
      store.set({ state: 'authorized', ticket, error: null });
    },
    deny(error: string) {
      store.update((now) => ({ ...now, state: 'denied', error }));
    },
  };
}

/** The "input" data channel: an event target with a state the test moves. */
export function fakeInputChannel(state: RTCDataChannelState = 'open') {
  const target = new EventTarget();
  const channel = Object.assign(target, {
    readyState: state as string,
    sent: [] as unknown[],
    send(text: string) {
      channel.sent.push(JSON.parse(text));
    },
    open() {
      channel.readyState = 'open';
      target.dispatchEvent(new Event('open'));
    },
    close() {
      channel.readyState = 'closed';
      target.dispatchEvent(new Event('close'));
    },
  });
  return channel;
}

export type FakeInputChannel = ReturnType<typeof fakeInputChannel>;

export function fakeTalk() {
  const starts: { resolve(): void; reject(error: Error): void }[] = [];
  const talk = {
    stop: vi.fn(),
    start: vi.fn(
      () =>
        new Promise<void>((resolve, reject) => {
          starts.push({ resolve, reject });
        }),
    ),
  };
  return { talk, starts };
}

/** An invocation of the hub that the test completes or refuses. */
export interface PendingInvocation {
  args: string[];
  resolve(): void;
  reject(error: Error): void;
}

function invocations() {
  const pending: PendingInvocation[] = [];
  const invoke = vi.fn(
    (...args: string[]) =>
      new Promise<void>((resolve, reject) => {
        pending.push({ args, resolve, reject });
      }),
  );
  return { pending, invoke };
}

export function fakeLiveView(
  options: { channel?: FakeInputChannel | null; talk?: ReturnType<typeof fakeTalk>['talk'] | null } = {},
) {
  let report: Record<string, unknown>[] = [];
  const pc = { close: vi.fn(), getStats: vi.fn(async () => new Map(report.map((entry, i) => [String(i), entry]))) };
  const chats = invocations();
  const callStarts = invocations();
  const callEnds = invocations();
  const signaling = {
    stop: vi.fn(async () => undefined),
    sendChat: chats.invoke,
    startMicCall: callStarts.invoke,
    endMicCall: callEnds.invoke,
  };
  const handle = {
    pc,
    signaling,
    inputChannel: options.channel ?? null,
    talk: options.talk ?? null,
  } as unknown as LiveViewHandle;
  return {
    handle,
    pc,
    signaling,
    /** "SendChatToAgent", "StartMicCall" and "EndMicCall" as sent, oldest first. */
    chats: chats.pending,
    callStarts: callStarts.pending,
    callEnds: callEnds.pending,
    setReport(entries: Record<string, unknown>[]) {
      report = entries;
    },
  };
}

type OpenLiveView = StreamWindowServices['openLiveView'];

interface Negotiation {
  ticket: StreamTicket;
  handlers: Parameters<OpenLiveView>[1];
  isCancelled: () => boolean;
  options: Parameters<OpenLiveView>[3];
  resolve(handle: LiveViewHandle | null): void;
  reject(error: Error): void;
}

const MEDIA_TABLE: Record<MediaEvent, (state: MediaState) => MediaState> = {
  wanted: (state) => (state === 'idle' ? 'connecting' : state),
  stream: (state) => (state === 'connecting' ? 'connected' : state),
  connectionLost: (state) => (state === 'connected' ? 'failed' : state),
  reconnectFailed: () => 'failed',
  sessionEnded: () => 'idle',
  negotiationFailed: () => 'failed',
  tornDown: () => 'idle',
};

/** Statistics read from the report's one entry: frames decoded and the codec. */
const statisticsFromReport: StreamWindowServices['computeDisplayStatistics'] = (report, _previous, nowMs) => {
  const entry = [...report].find((candidate) => candidate.type === 'inbound-rtp');
  const statistics = {
    ...UNKNOWN_STATISTICS,
    codec: typeof entry?.codec === 'string' ? entry.codec : UNKNOWN_STATISTICS.codec,
  };
  if (!entry) return { statistics, sample: null };
  const framesDecoded = typeof entry.framesDecoded === 'number' ? entry.framesDecoded : 0;
  return {
    statistics,
    sample: { timestampMs: nowMs, bytesReceived: 0, packetsReceived: 0, packetsLost: 0, framesDecoded },
  };
};

const stallAfterSixSeconds: StreamWindowServices['stallTest'] = (progress, sample) => {
  if (sample === null) return { progress, stalled: false };
  if (progress === null || progress.framesDecoded !== sample.framesDecoded) {
    return { progress: { framesDecoded: sample.framesDecoded, lastAdvanceMs: sample.timestampMs }, stalled: false };
  }
  return { progress, stalled: sample.timestampMs - progress.lastAdvanceMs >= 6000 };
};

export function fakeTabChannel() {
  const listeners = new Set<(event: MessageEvent) => void>();
  const channel = {
    posted: [] as unknown[],
    closed: false,
    postMessage: (message: unknown) => channel.posted.push(message),
    addEventListener: (_type: 'message', listener: (event: MessageEvent) => void) => listeners.add(listener),
    removeEventListener: (_type: 'message', listener: (event: MessageEvent) => void) => listeners.delete(listener),
    close() {
      channel.closed = true;
    },
    deliver(data: unknown) {
      for (const listener of [...listeners]) listener({ data } as MessageEvent);
    },
  };
  return channel satisfies TabChannel;
}

export interface FakeWindowOptions {
  address?: string;
  insideHost?: boolean;
  webRtc?: boolean;
  records?: ServiceMachineRecord[];
  tabs?: boolean;
}

export function fakeStreamServices(options: FakeWindowOptions = {}) {
  const session = fakeController();
  const negotiations: Negotiation[] = [];
  const qualityCalls: [string, QualityMode][] = [];
  let qualityAnswer: (mode: QualityMode) => Promise<AppliedQuality> = (mode) =>
    Promise.resolve({ profile: mode, maxWidth: 1280, maxHeight: 720, targetFps: 24 });
  let clock = Date.parse('2026-12-16T09:00:00Z');
  let fullScreen = false;
  const fullScreenListeners = new Set<() => void>();
  const tabs = options.tabs === false ? null : fakeTabChannel();
  let records = options.records ?? [];
  const services: StreamWindowServices = {
    address: options.address ?? 'http://app/console?view=stream&vmId=vm-1&vmName=PC-1&employee=Ada%20Lovelace',
    webConsoleOrigin: 'https://console.varnel.test',
    createController: vi.fn(() => session.controller),
    openLiveView: (ticket, handlers, isCancelled, liveOptions) =>
      new Promise<LiveViewHandle | null>((resolve, reject) => {
        negotiations.push({ ticket, handlers, isCancelled, options: liveOptions, resolve, reject });
      }),
    changeQuality: (sessionId, mode) => {
      qualityCalls.push([sessionId, mode]);
      return qualityAnswer(mode);
    },
    nextMediaState: (state, event) => MEDIA_TABLE[event](state),
    computeDisplayStatistics: statisticsFromReport,
    stallTest: stallAfterSixSeconds,
    loadWorkstations: vi.fn(async () => records),
    isInsideHost: () => options.insideHost ?? false,
    hasWebRtc: () => options.webRtc ?? true,
    setTitle: vi.fn(),
    navigate: vi.fn(),
    closeWindow: vi.fn(),
    openWindow: vi.fn(),
    tabChannel: vi.fn(() => tabs),
    fullScreen: {
      isActive: () => fullScreen,
      enter: async () => {
        fullScreen = true;
        for (const listener of fullScreenListeners) listener();
      },
      exit: async () => {
        fullScreen = false;
        for (const listener of fullScreenListeners) listener();
      },
      onChange(listener) {
        fullScreenListeners.add(listener);
        return () => fullScreenListeners.delete(listener);
      },
    },
    now: () => clock,
    random: () => 0.5,
  };
  return {
    services,
    session,
    negotiations,
    qualityCalls,
    tabs,
    advanceClock(ms: number) {
      clock += ms;
    },
    answerQualityWith(answer: (mode: QualityMode) => Promise<AppliedQuality>) {
      qualityAnswer = answer;
    },
    setRecords(next: ServiceMachineRecord[]) {
      records = next;
    },
  };
}

/** A received stream holding tracks of these ids (one track of its own when none are named). */
export function mediaStream(...ids: string[]): MediaStream {
  const tracks = (ids.length > 0 ? ids : [`track-${Math.random()}`]).map((id) => ({ id }) as MediaStreamTrack);
  return {
    getTracks: () => [...tracks],
    addTrack: (track: MediaStreamTrack) => void tracks.push(track),
  } as unknown as MediaStream;
}
