// The chat with the employee, decided from its state: ids, what a send carries,
// the unread count and what the administrator reads when a message is refused.

export const CHAT_SEND_FAILED = 'Message could not be sent.';
export const CHAT_EMPTY =
  'No messages yet. The employee sees a chat window on their machine — anything you send appears there, and their replies show up here.';
export const CHAT_PLACEHOLDER_CONNECTED = 'Type a message…';
export const CHAT_PLACEHOLDER_WAITING = 'Waiting for the stream…';

export type ChatSender = 'operator' | 'employee';

export interface ChatMessage {
  id: string;
  from: ChatSender;
  text: string;
  ts: number;
}

/** What the platform offers for making ids. */
export interface IdSource {
  randomUUID?: () => string;
  now(): number;
  random(): number;
}

/** A random UUID, or the time in milliseconds and a random base-36 text where the platform has none. */
export function messageId(source: IdSource): string {
  if (typeof source.randomUUID === 'function') return source.randomUUID();
  const tail = source.random().toString(36).slice(2) || '0';
  return `${source.now()}-${tail}`;
}

/** The text a send carries, or null when nothing would be sent. */
export function textToSend(typed: string, canSend: boolean): string | null {
  if (!canSend) return null;
  const text = typed.trim();
  return text === '' ? null : text;
}

/** The employee's messages past those already seen. */
export function unreadCount(messages: readonly ChatMessage[], seen: number): number {
  let count = 0;
  for (let i = Math.max(0, seen); i < messages.length; i++) if (messages[i]?.from === 'employee') count += 1;
  return count;
}

export function launcherLabel(unread: number): string {
  return unread > 0 ? `Open chat (${unread} unread)` : 'Open chat';
}

/** The server's own words for a refused message, else the fixed text. */
export function sendFailureText(error: unknown): string {
  const text = error instanceof Error ? error.message : typeof error === 'string' ? error : '';
  return text.trim() === '' ? CHAT_SEND_FAILED : text;
}

/**
 * The input after a refusal: the refused text comes back so nothing typed is
 * lost, ahead of anything typed since.
 */
export function draftAfterRefusal(refused: string, typedSince: string): string {
  return typedSince.trim() === '' ? refused : `${refused}\n${typedSince}`;
}
