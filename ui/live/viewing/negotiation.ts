// Opens a live view: the peer connection, the viewing connection and the offer.
// The console always offers; the agent answers over the viewing connection.
import type { HubTransport } from '../../core/hub/hub-transport';
import { repairCandidate } from './candidate-repair';
import { iceServersFor } from './ice-servers';
import { createTalkSender } from './talk-sender';
import { openViewingSignalling } from './viewing-signalling';
import type {
  LiveViewHandle,
  LiveViewHandlers,
  LiveViewOptions,
  StreamTicket,
  TalkSender,
  ViewingSignalling,
} from './viewing-types';

export const INPUT_CHANNEL_LABEL = 'input';

export interface NegotiationDeps {
  transport: HubTransport;
  createPeerConnection?: (configuration: RTCConfiguration) => RTCPeerConnection;
  getUserMedia?: (constraints: MediaStreamConstraints) => Promise<MediaStream>;
  warn?: (message: string) => void;
}

const ignore = (): void => undefined;

/** Remote candidates wait until the answer is in place, then go in in arrival order. */
function remoteCandidates(pc: RTCPeerConnection) {
  let answerApplied = false;
  const queued: RTCIceCandidateInit[] = [];
  const add = (candidate: RTCIceCandidateInit): void => {
    pc.addIceCandidate(candidate).catch(ignore);
  };
  return {
    onAnswer(sdp: string): void {
      if (answerApplied) return;
      pc.setRemoteDescription({ type: 'answer', sdp }).then(() => {
        answerApplied = true;
        // Added in one go: the browser chains them in the order they were asked.
        for (const candidate of queued.splice(0)) add(candidate);
      }, ignore);
    },
    onIceCandidate(candidateJson: string): void {
      const candidate = repairCandidate(candidateJson);
      if (candidate === null) return;
      if (answerApplied) add(candidate);
      else queued.push(candidate);
    },
  };
}

/** The live view, or null when the caller cancelled on the way. */
export async function openLiveView(
  ticket: StreamTicket,
  handlers: LiveViewHandlers,
  isCancelled: () => boolean,
  options: LiveViewOptions,
  deps: NegotiationDeps,
): Promise<LiveViewHandle | null> {
  const createPeerConnection = deps.createPeerConnection ?? ((configuration) => new RTCPeerConnection(configuration));
  const getUserMedia = deps.getUserMedia ?? ((constraints) => navigator.mediaDevices.getUserMedia(constraints));
  const warn = deps.warn ?? ((message: string) => console.warn(message));
  const sessionId = ticket.viewingSessionId;

  const pc = createPeerConnection({ iceServers: iceServersFor(ticket.iceServers, warn) });
  pc.addTransceiver('video', { direction: 'recvonly' });
  let talk: TalkSender | null = null;
  if (ticket.audioPermitted) {
    if (options.enableTalk) {
      const audio = pc.addTransceiver('audio', { direction: 'sendrecv' });
      talk = createTalkSender(audio.sender, getUserMedia);
    } else {
      pc.addTransceiver('audio', { direction: 'recvonly' });
    }
  }
  const inputChannel = ticket.remoteControlPermitted ? pc.createDataChannel(INPUT_CHANNEL_LABEL) : null;

  pc.ontrack = (event) => {
    // A live view shows each frame as soon as it is decoded: no playout delay on top.
    if (event.receiver && 'jitterBufferTarget' in event.receiver) event.receiver.jitterBufferTarget = 0;
    const [stream] = event.streams;
    if (stream) handlers.onStream(stream);
  };
  pc.onconnectionstatechange = () => {
    if (pc.connectionState === 'failed' || pc.connectionState === 'closed') handlers.onConnectionLost();
  };

  const remote = remoteCandidates(pc);
  let signaling: ViewingSignalling;
  try {
    signaling = await openViewingSignalling(deps.transport, sessionId, ticket.token, {
      onAnswer: remote.onAnswer,
      onIceCandidate: remote.onIceCandidate,
      onSessionEnded: () => {
        pc.close();
        handlers.onSessionEnded();
      },
      onReconnected: () => handlers.onReconnected?.(),
      onReconnectFailed: (message) => {
        pc.close();
        handlers.onReconnectFailed?.(message);
      },
      onChatMessage: handlers.onChatMessage,
      onMicCallAccepted: handlers.onMicCallAccepted,
      onMicCallDeclined: handlers.onMicCallDeclined,
      onMicCallEnded: handlers.onMicCallEnded,
      onMicCallMuteChanged: handlers.onMicCallMuteChanged,
    });
  } catch (error) {
    talk?.stop();
    pc.close();
    throw error;
  }

  const cleanUp = (): void => {
    talk?.stop();
    signaling.stop().catch(ignore);
    pc.close();
  };
  if (isCancelled()) {
    cleanUp();
    return null;
  }

  pc.onicecandidate = (event) => {
    // A null candidate, or one with an empty line, marks the end of gathering: the agent needs no word of it.
    if (event.candidate === null || event.candidate.candidate === '') return;
    signaling.sendIceCandidateToAgent(sessionId, JSON.stringify(event.candidate.toJSON())).catch(ignore);
  };

  try {
    const offer = await pc.createOffer();
    await pc.setLocalDescription(offer);
    if (isCancelled()) {
      cleanUp();
      return null;
    }
    await signaling.sendOffer(sessionId, offer.sdp ?? '');
  } catch (error) {
    cleanUp();
    throw error;
  }
  if (isCancelled()) {
    cleanUp();
    return null;
  }
  return { pc, signaling, inputChannel, talk };
}
