// The chat with the employee for the live view of the moment: messages kept in
// memory only, the panel's open state, the typed text and the last refusal.
import { useCallback, useEffect, useRef, useState } from 'react';
import type { ViewingSignalling } from '../viewing/viewing-types';
import {
  draftAfterRefusal,
  messageId,
  sendFailureText,
  textToSend,
  unreadCount,
  type ChatMessage,
  type IdSource,
} from './chat-rules';

/** Where messages go: the live view's viewing connection and its session. */
export interface ViewingLink {
  signalling: ViewingSignalling | null;
  sessionId: string | null;
}

export function useChat(link: ViewingLink, ids: IdSource) {
  const [messages, setMessages] = useState<ChatMessage[]>([]);
  const [open, setOpen] = useState(false);
  const [draft, setDraft] = useState('');
  const [error, setError] = useState<string | null>(null);
  const [seen, setSeen] = useState(0);
  // Answers to sends made before a tear-down belong to a view that is gone.
  const generation = useRef(0);
  const linkRef = useRef(link);
  linkRef.current = link;
  const idsRef = useRef(ids);
  idsRef.current = ids;

  useEffect(() => {
    if (open) setSeen(messages.length);
  }, [open, messages.length]);

  const append = useCallback((from: ChatMessage['from'], text: string) => {
    const source = idsRef.current;
    setMessages((now) => [...now, { id: messageId(source), from, text, ts: source.now() }]);
  }, []);

  const send = useCallback(() => {
    const { signalling, sessionId } = linkRef.current;
    const text = textToSend(draft, signalling !== null && sessionId !== null);
    if (text === null || signalling === null || sessionId === null) return;
    setDraft('');
    const sentIn = generation.current;
    signalling.sendChat(sessionId, text).then(
      () => {
        if (sentIn !== generation.current) return;
        append('operator', text);
        setError(null);
      },
      (failure: unknown) => {
        if (sentIn !== generation.current) return;
        setError(sendFailureText(failure));
        setDraft((typedSince) => draftAfterRefusal(text, typedSince));
      },
    );
  }, [draft, append]);

  const receive = useCallback((text: string) => append('employee', text), [append]);

  const reset = useCallback(() => {
    generation.current += 1;
    setMessages([]);
    setError(null);
    setSeen(0);
  }, []);

  return {
    messages,
    open,
    setOpen,
    draft,
    setDraft,
    error,
    unread: open ? 0 : unreadCount(messages, seen),
    send,
    receive,
    reset,
  };
}

export type ChatState = ReturnType<typeof useChat>;
