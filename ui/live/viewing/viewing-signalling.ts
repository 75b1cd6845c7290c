// A viewing session's connection to the hub, as the negotiation and the chat use it.
import type { HubMessages, HubTransport } from '../../core/hub/hub-transport';
import { text } from '../../core/request/fields';
import type { ViewingSignalling } from './viewing-types';

export interface ViewingSignallingHandlers {
  onAnswer(sdp: string): void;
  onIceCandidate(candidateJson: string): void;
  onSessionEnded?(): void;
  onChatMessage?(text: string): void;
  onMicCallAccepted?(): void;
  onMicCallDeclined?(): void;
  onMicCallEnded?(): void;
  onMicCallMuteChanged?(muted: boolean): void;
  onReconnected?(): void;
  onReconnectFailed?(message: string): void;
}

/** The server's messages that have a handler; the others are not subscribed at all. */
function viewingMessages(handlers: ViewingSignallingHandlers): HubMessages {
  const messages: Record<string, (...args: unknown[]) => void> = {
    Answer: (sdp) => handlers.onAnswer(text(sdp)),
    IceCandidate: (candidate) => handlers.onIceCandidate(text(candidate)),
  };
  const { onSessionEnded, onChatMessage, onMicCallAccepted, onMicCallDeclined, onMicCallEnded, onMicCallMuteChanged } =
    handlers;
  if (onSessionEnded) messages.SessionEnded = () => onSessionEnded();
  if (onChatMessage) messages.ChatMessage = (message) => onChatMessage(text(message));
  if (onMicCallAccepted) messages.MicCallAccepted = () => onMicCallAccepted();
  if (onMicCallDeclined) messages.MicCallDeclined = () => onMicCallDeclined();
  if (onMicCallEnded) messages.MicCallEnded = () => onMicCallEnded();
  if (onMicCallMuteChanged) messages.MicCallMuteChanged = (_who, muted) => onMicCallMuteChanged(muted === true);
  return messages;
}

/** Opens and joins the session's viewing connection; fails when the start or the join fails. */
export async function openViewingSignalling(
  transport: HubTransport,
  sessionId: string,
  ticketToken: string,
  handlers: ViewingSignallingHandlers,
): Promise<ViewingSignalling> {
  const channel = await transport.openViewing(
    {
      sessionId,
      ticketToken,
      onRejoined: () => handlers.onReconnected?.(),
      onRejoinFailed: (message) => handlers.onReconnectFailed?.(message),
    },
    viewingMessages(handlers),
  );
  const invoke = async (method: string, ...args: unknown[]): Promise<void> => {
    await channel.invoke(method, ...args);
  };
  return {
    sendOffer: (id, sdp) => invoke('SendOffer', id, sdp),
    sendIceCandidateToAgent: (id, candidateJson) => invoke('SendIceCandidateToAgent', id, candidateJson),
    sendChat: (id, message) => invoke('SendChatToAgent', id, message),
    startMicCall: (id) => invoke('StartMicCall', id),
    endMicCall: (id) => invoke('EndMicCall', id),
    stop: () => channel.stop(),
  };
}
