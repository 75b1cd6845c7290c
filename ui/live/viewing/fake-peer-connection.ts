// A peer connection and a microphone driven by the test: they record what the
// negotiation asks of them and let the test raise tracks, candidates and state
// changes, and refuse the steps it names.
import { vi } from 'vitest';

export interface FakeTransceiver {
  kind: string;
  direction: RTCRtpTransceiverDirection;
  sender: { replaceTrack: ReturnType<typeof vi.fn<(track: MediaStreamTrack | null) => Promise<void>>> };
}

type Step = 'createOffer' | 'setLocalDescription' | 'setRemoteDescription' | 'addIceCandidate';

export class FakePeerConnection {
  readonly transceivers: FakeTransceiver[] = [];
  readonly dataChannels: Array<{ label: string; init: RTCDataChannelInit | undefined }> = [];
  readonly remoteDescriptions: RTCSessionDescriptionInit[] = [];
  readonly addedCandidates: RTCIceCandidateInit[] = [];
  readonly log: string[] = [];
  localDescription: RTCSessionDescriptionInit | null = null;
  connectionState: RTCPeerConnectionState = 'new';
  closed = 0;
  ontrack: ((event: RTCTrackEvent) => void) | null = null;
  onconnectionstatechange: (() => void) | null = null;
  onicecandidate: ((event: RTCPeerConnectionIceEvent) => void) | null = null;
  private readonly refusals = new Map<Step, number>();

  constructor(readonly configuration: RTCConfiguration) {}

  /** The next `times` calls of the step fail. */
  refuse(step: Step, times = 1): void {
    this.refusals.set(step, times);
  }

  private attempt(step: Step): Promise<void> {
    const left = this.refusals.get(step) ?? 0;
    if (left === 0) return Promise.resolve();
    this.refusals.set(step, left - 1);
    return Promise.reject(new Error(`${step} refused`));
  }

  addTransceiver(kind: string, init: RTCRtpTransceiverInit = {}): FakeTransceiver {
    const transceiver: FakeTransceiver = {
      kind,
      direction: init.direction ?? 'sendrecv',
      sender: { replaceTrack: vi.fn(() => Promise.resolve()) },
    };
    this.transceivers.push(transceiver);
    return transceiver;
  }

  createDataChannel(label: string, init?: RTCDataChannelInit): { label: string } {
    this.dataChannels.push({ label, init });
    return { label };
  }

  /** One media section per transceiver and one for data, as a browser's offer lists them. */
  async createOffer(): Promise<RTCSessionDescriptionInit> {
    await this.attempt('createOffer');
    const sections = this.transceivers.map((t) => `m=${t.kind} 9 UDP/TLS/RTP/SAVPF 96\r\na=${t.direction}\r\n`);
    if (this.dataChannels.length > 0) sections.push('m=application 9 UDP/DTLS/SCTP webrtc-datachannel\r\n');
    return { type: 'offer', sdp: `v=0\r\n${sections.join('')}` };
  }

  async setLocalDescription(description: RTCSessionDescriptionInit): Promise<void> {
    await this.attempt('setLocalDescription');
    this.localDescription = description;
  }

  async setRemoteDescription(description: RTCSessionDescriptionInit): Promise<void> {
    await this.attempt('setRemoteDescription');
    this.remoteDescriptions.push(description);
  }

  async addIceCandidate(candidate: RTCIceCandidateInit): Promise<void> {
    const refused = this.attempt('addIceCandidate');
    this.log.push(`add ${candidate.candidate ?? ''}`);
    await refused;
    this.addedCandidates.push(candidate);
  }

  close(): void {
    this.closed++;
    this.log.push('close');
  }

  // What the browser would raise.
  emitTrack(...streams: MediaStream[]): void {
    this.ontrack?.({ streams } as unknown as RTCTrackEvent);
  }

  emitState(state: RTCPeerConnectionState): void {
    this.connectionState = state;
    this.onconnectionstatechange?.();
  }

  emitLocalCandidate(init: RTCIceCandidateInit | null): void {
    const candidate = init === null ? null : { candidate: init.candidate, toJSON: () => init };
    this.onicecandidate?.({ candidate } as unknown as RTCPeerConnectionIceEvent);
  }
}

export interface FakeMicrophoneTrack {
  kind: 'audio';
  stop: ReturnType<typeof vi.fn>;
}

/** A microphone whose answers the test releases one at a time. */
export function fakeMicrophone() {
  const requests: Array<{
    constraints: MediaStreamConstraints;
    grant: (tracks?: number) => FakeMicrophoneTrack[];
    refuse: (error: Error) => void;
  }> = [];
  const getUserMedia = vi.fn(
    (constraints: MediaStreamConstraints) =>
      new Promise<MediaStream>((resolve, reject) => {
        requests.push({
          constraints,
          grant(count = 1) {
            const tracks = Array.from({ length: count }, (): FakeMicrophoneTrack => ({ kind: 'audio', stop: vi.fn() }));
            resolve({ getAudioTracks: () => tracks } as unknown as MediaStream);
            return tracks;
          },
          refuse: reject,
        });
      }),
  );
  return { getUserMedia, requests, latest: () => requests[requests.length - 1]! };
}
