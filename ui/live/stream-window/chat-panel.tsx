// The chat with the employee, bottom right of the picture: a launcher with the
// unread count while closed, the conversation and its input while open.
import { useEffect, useId, useRef, type KeyboardEvent } from 'react';
import { CloseIcon, SendIcon, SpeechIcon } from '../../core/views/icons';
import {
  CHAT_EMPTY,
  CHAT_PLACEHOLDER_CONNECTED,
  CHAT_PLACEHOLDER_WAITING,
  launcherLabel,
  textToSend,
} from './chat-rules';
import type { ChatState } from './use-chat';

/** Marks the part of the window whose keys stay in the window while in control. */
export const OWN_KEYS_ATTRIBUTE = 'data-own-keys';

interface Props {
  chat: ChatState;
  connected: boolean;
}

export function ChatPanel({ chat, connected }: Props) {
  const { open, messages, unread, draft, error } = chat;
  const list = useRef<HTMLOListElement>(null);
  const input = useRef<HTMLTextAreaElement>(null);
  const titleId = useId();

  // The newest message stays in sight when the panel opens and as messages arrive.
  useEffect(() => {
    const element = list.current;
    if (open && element) element.scrollTop = element.scrollHeight;
  }, [open, messages.length]);

  const canSend = connected && textToSend(draft, true) !== null;

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key !== 'Enter' || event.shiftKey || event.nativeEvent.isComposing) return;
    event.preventDefault();
    if (connected) chat.send();
  };

  if (!open) {
    return (
      <div className="vt-chat" {...{ [OWN_KEYS_ATTRIBUTE]: '' }}>
        <button
          type="button"
          className="vt-stream-button vt-chat__launcher"
          aria-label={launcherLabel(unread)}
          title={launcherLabel(unread)}
          onClick={() => chat.setOpen(true)}
        >
          <SpeechIcon /> Chat
          {unread > 0 && (
            <span className="vt-chat__badge" aria-hidden="true" data-testid="chat-unread">
              {unread}
            </span>
          )}
        </button>
      </div>
    );
  }

  return (
    <section className="vt-chat vt-chat--open" aria-labelledby={titleId} {...{ [OWN_KEYS_ATTRIBUTE]: '' }}>
      <header className="vt-chat__header">
        <h2 id={titleId} className="vt-chat__title">
          Chat with employee
        </h2>
        <button
          type="button"
          className="vt-chat__close"
          aria-label="Close chat"
          title="Close chat"
          onClick={() => chat.setOpen(false)}
        >
          <CloseIcon size={16} />
        </button>
      </header>
      {messages.length === 0 ? (
        <p className="vt-chat__empty">{CHAT_EMPTY}</p>
      ) : (
        <ol ref={list} className="vt-chat__list" aria-label="Messages" aria-live="polite">
          {messages.map((message) => (
            <li key={message.id} className={`vt-chat__message vt-chat__message--${message.from}`}>
              <span className="vt-chat__sender">{message.from === 'operator' ? 'You: ' : 'Employee: '}</span>
              {message.text}
            </li>
          ))}
        </ol>
      )}
      {error && (
        <p className="vt-chat__error" role="alert">
          {error}
        </p>
      )}
      <div className="vt-chat__compose">
        <textarea
          ref={input}
          className="vt-chat__input"
          rows={2}
          aria-label="Message to employee"
          placeholder={connected ? CHAT_PLACEHOLDER_CONNECTED : CHAT_PLACEHOLDER_WAITING}
          disabled={!connected}
          value={draft}
          onChange={(event) => chat.setDraft(event.target.value)}
          onKeyDown={onKeyDown}
        />
        <button
          type="button"
          className="vt-stream-button vt-stream-button--primary vt-chat__send"
          aria-label="Send message"
          title="Send message"
          disabled={!canSend}
          onClick={() => {
            chat.send();
            input.current?.focus();
          }}
        >
          <SendIcon />
        </button>
      </div>
    </section>
  );
}
