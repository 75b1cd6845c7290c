import '@testing-library/jest-dom/vitest';
import { act, fireEvent, screen, within } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import type { StreamTicket } from '../viewing/viewing-types';
import { fakeInputChannel, fakeLiveView, mediaStream, ticketOf } from './fake-stream-services';
import { button, flush, open, watching, withFakePlayback } from './stream-window-testing';

withFakePlayback();

const CHAT: Partial<StreamTicket> = { twoWayChat: true };
const CALL: Partial<StreamTicket> = { microphonePermitted: true };

const launcher = () => screen.getByRole('button', { name: /^Open chat/ });
const messageBox = () => screen.getByRole('textbox', { name: 'Message to employee' }) as HTMLTextAreaElement;
const bubbles = () =>
  [...document.querySelectorAll('.vt-chat__message')].map((bubble) => [
    bubble.classList.contains('vt-chat__message--operator') ? 'operator' : 'employee',
    bubble.textContent,
  ]);

async function chatting(ticket: Partial<StreamTicket> = {}, live: Parameters<typeof fakeLiveView>[0] = {}) {
  const fake = await watching({ ...CHAT, ...ticket }, live);
  fireEvent.click(launcher());
  return fake;
}

function type(text: string) {
  fireEvent.change(messageBox(), { target: { value: text } });
}

async function employeeSays(fake: Awaited<ReturnType<typeof watching>>, ...texts: string[]) {
  for (const text of texts) act(() => fake.negotiations[0]?.handlers.onChatMessage?.(text));
  await flush();
}

describe('which controls a session has', () => {
  it.each<[Partial<StreamTicket>, boolean, boolean]>([
    [{}, false, false],
    [{ twoWayChat: true }, true, false],
    [{ microphonePermitted: true }, false, true],
    [{ twoWayChat: true, microphonePermitted: true }, true, true],
  ])('ticket %j: chat launcher %s, voice call %s', async (flags, chat, call) => {
    await watching(flags);
    expect(screen.queryByRole('button', { name: 'Open chat' }) !== null).toBe(chat);
    expect(screen.queryByRole('button', { name: 'Start voice call' }) !== null).toBe(call);
  });

  it('neither shows until the session is authorized', async () => {
    const fake = open();
    await flush();
    act(() => fake.session.deny('Not authorized to view this VM.'));
    expect(screen.queryByRole('button', { name: 'Open chat' })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Start voice call' })).toBeNull();
  });

  it('before the picture plays the chat waits and the call cannot start', async () => {
    const fake = open();
    await flush();
    act(() => fake.session.grant(ticketOf({ ...CHAT, ...CALL })));
    expect(button('Start voice call')).toBeDisabled();
    fireEvent.click(launcher());
    expect(messageBox()).toBeDisabled();
    expect(messageBox()).toHaveAttribute('placeholder', 'Waiting for the stream…');
    expect(button('Send message')).toBeDisabled();
    await act(async () => fake.negotiations[0]?.resolve(fakeLiveView().handle));
    act(() => fake.negotiations[0]?.handlers.onStream(mediaStream()));
    await flush();
    expect(messageBox()).toBeEnabled();
    expect(messageBox()).toHaveAttribute('placeholder', 'Type a message…');
    expect(button('Start voice call')).toBeEnabled();
  });
});

describe('sending a chat message', () => {
  it('Enter sends the trimmed text, clears the input at once and shows it once the service accepts it', async () => {
    const fake = await chatting();
    expect(screen.getByRole('heading', { name: 'Chat with employee' })).toBeInTheDocument();
    expect(screen.getByText(/^No messages yet\. The employee sees a chat window/)).toBeInTheDocument();
    type('  Please save your work  ');
    fireEvent.keyDown(messageBox(), { key: 'Enter' });
    expect(fake.live.chats.map((call) => call.args)).toEqual([['s1', 'Please save your work']]);
    expect(messageBox().value).toBe('');
    expect(bubbles()).toEqual([]);
    await act(async () => fake.live.chats[0]?.resolve());
    expect(bubbles()).toEqual([['operator', 'You: Please save your work']]);
  });

  it('Shift+Enter sends nothing; a message of several lines goes as written', async () => {
    const fake = await chatting();
    type('first line');
    fireEvent.keyDown(messageBox(), { key: 'Enter', shiftKey: true });
    expect(fake.live.chats).toEqual([]);
    type('first line\nsecond line');
    fireEvent.click(button('Send message'));
    expect(fake.live.chats.map((call) => call.args)).toEqual([['s1', 'first line\nsecond line']]);
  });

  it.each(['', '   ', '\n \n'])('%j cannot be sent', async (typed) => {
    const fake = await chatting();
    type(typed);
    expect(button('Send message')).toBeDisabled();
    fireEvent.keyDown(messageBox(), { key: 'Enter' });
    expect(fake.live.chats).toEqual([]);
  });

  it.each([
    [
      'the service says why',
      new Error('chat_not_permitted: chat is off for this session'),
      'chat_not_permitted: chat is off for this session',
    ],
    ['the service gives no reason', new Error(''), 'Message could not be sent.'],
  ])('refused (%s): not shown, the error line says so and the text comes back', async (_name, error, shown) => {
    const fake = await chatting();
    type('Are you there?');
    fireEvent.keyDown(messageBox(), { key: 'Enter' });
    await act(async () => fake.live.chats[0]?.reject(error));
    expect(bubbles()).toEqual([]);
    expect(screen.getByRole('alert')).toHaveTextContent(shown);
    expect(messageBox().value).toBe('Are you there?');
  });

  it('a refusal that comes after more was typed keeps both, the refused text first', async () => {
    const fake = await chatting();
    type('Are you there?');
    fireEvent.keyDown(messageBox(), { key: 'Enter' });
    type('Hello');
    await act(async () => fake.live.chats[0]?.reject(new Error('agent_offline')));
    expect(messageBox().value).toBe('Are you there?\nHello');
  });

  it('an accepted message clears the last error', async () => {
    const fake = await chatting();
    type('one');
    fireEvent.keyDown(messageBox(), { key: 'Enter' });
    await act(async () => fake.live.chats[0]?.reject(new Error('busy')));
    type('two');
    fireEvent.keyDown(messageBox(), { key: 'Enter' });
    await act(async () => fake.live.chats[1]?.resolve());
    expect(screen.queryByRole('alert')).toBeNull();
    expect(bubbles()).toEqual([['operator', 'You: two']]);
  });

  it('opening the panel shows the newest of the messages that came while it was closed', async () => {
    const fake = await watching(CHAT);
    await employeeSays(fake, 'one', 'two', 'three');
    const scrollHeight = Object.getOwnPropertyDescriptor(HTMLElement.prototype, 'scrollHeight');
    Object.defineProperty(HTMLElement.prototype, 'scrollHeight', { configurable: true, get: () => 480 });
    try {
      fireEvent.click(launcher());
      expect(screen.getByRole('list', { name: 'Messages' }).scrollTop).toBe(480);
    } finally {
      if (scrollHeight) Object.defineProperty(HTMLElement.prototype, 'scrollHeight', scrollHeight);
    }
  });

  it('the newest message is scrolled into sight', async () => {
    const fake = await chatting();
    await employeeSays(fake, 'first');
    const list = screen.getByRole('list', { name: 'Messages' });
    Object.defineProperty(list, 'scrollHeight', { configurable: true, value: 640 });
    await employeeSays(fake, 'second');
    expect(list.scrollTop).toBe(640);
  });
});

describe('messages from the employee', () => {
  it('show on the left, in order, with their line breaks', async () => {
    const fake = await chatting();
    await employeeSays(fake, 'Saving now', 'Done.\nAnything else?');
    expect(bubbles()).toEqual([
      ['employee', 'Employee: Saving now'],
      ['employee', 'Employee: Done.\nAnything else?'],
    ]);
  });

  it('count on the launcher while closed: three, none once opened, one more after closing', async () => {
    const fake = await watching(CHAT);
    expect(launcher()).toHaveAccessibleName('Open chat');
    expect(screen.queryByTestId('chat-unread')).toBeNull();
    await employeeSays(fake, 'one', 'two', 'three');
    expect(launcher()).toHaveAccessibleName('Open chat (3 unread)');
    expect(screen.getByTestId('chat-unread')).toHaveTextContent('3');
    fireEvent.click(launcher());
    await employeeSays(fake, 'while open');
    fireEvent.click(button('Close chat'));
    expect(launcher()).toHaveAccessibleName('Open chat');
    await employeeSays(fake, 'four');
    expect(launcher()).toHaveAccessibleName('Open chat (1 unread)');
    expect(screen.getByTestId('chat-unread')).toHaveTextContent('1');
  });

  it("the administrator's own messages never count as unread", async () => {
    const fake = await chatting();
    type('hi');
    fireEvent.keyDown(messageBox(), { key: 'Enter' });
    fireEvent.click(button('Close chat'));
    await act(async () => fake.live.chats[0]?.resolve());
    expect(launcher()).toHaveAccessibleName('Open chat');
  });
});

describe('a tear-down', () => {
  it('a new ticket empties the chat, drops its error and ignores answers from the old view', async () => {
    const fake = await chatting();
    await employeeSays(fake, 'before');
    type('late');
    fireEvent.keyDown(messageBox(), { key: 'Enter' });
    type('refused');
    fireEvent.keyDown(messageBox(), { key: 'Enter' });
    await act(async () => fake.live.chats[1]?.reject(new Error('nope')));
    expect(screen.getByRole('alert')).toHaveTextContent('nope');
    act(() => fake.session.grant(ticketOf({ ...CHAT, viewingSessionId: 's2' })));
    await flush();
    await act(async () => fake.live.chats[0]?.resolve());
    expect(bubbles()).toEqual([]);
    expect(screen.queryByRole('alert')).toBeNull();
    expect(screen.getByText(/^No messages yet\./)).toBeInTheDocument();
  });

  it('a message of the old view arriving after the tear-down is not shown', async () => {
    const fake = await chatting();
    const old = fake.negotiations[0];
    act(() => fake.session.grant(ticketOf({ ...CHAT, viewingSessionId: 's2' })));
    await flush();
    act(() => old?.handlers.onChatMessage?.('stale'));
    await flush();
    expect(bubbles()).toEqual([]);
  });

  it('the call returns to idle without telling the service, and unmuted', async () => {
    const fake = await onCall();
    act(() => fake.negotiations[0]?.handlers.onMicCallMuteChanged?.(true));
    act(() => fake.session.grant(ticketOf({ ...CALL, viewingSessionId: 's2' })));
    await flush();
    expect(button('Start voice call')).toBeInTheDocument();
    expect(screen.queryByText('Employee muted')).toBeNull();
    expect(fake.live.callEnds).toEqual([]);
    expect(fake.live.signaling.stop).toHaveBeenCalled();
  });
});

async function ringing() {
  const fake = await watching(CALL);
  fireEvent.click(button('Start voice call'));
  expect(fake.live.callStarts.map((call) => call.args)).toEqual([['s1']]);
  await act(async () => fake.live.callStarts[0]?.resolve());
  return fake;
}

async function onCall() {
  const fake = await ringing();
  act(() => fake.negotiations[0]?.handlers.onMicCallAccepted?.());
  return fake;
}

const callControl = () => document.querySelector('.vt-call') as HTMLElement;

describe('the voice call', () => {
  it('rings once the service has the call, with a way to cancel it', async () => {
    await ringing();
    expect(within(callControl()).getByText('Calling…')).toBeInTheDocument();
    expect(callControl().querySelector('.vt-call__ring svg')).not.toBeNull();
    expect(button('Cancel call')).toBeInTheDocument();
  });

  it('accepted: on call with a live mark; the employee muting shows the badge and its hint', async () => {
    const fake = await onCall();
    expect(within(callControl()).getByText('On call')).toBeInTheDocument();
    expect(callControl().querySelector('.vt-call__live')).not.toBeNull();
    expect(screen.queryByText('Employee muted')).toBeNull();
    act(() => fake.negotiations[0]?.handlers.onMicCallMuteChanged?.(true));
    expect(screen.getByText('Employee muted')).toHaveAttribute('title', 'The employee has muted their microphone');
    act(() => fake.negotiations[0]?.handlers.onMicCallMuteChanged?.(false));
    expect(screen.queryByText('Employee muted')).toBeNull();
  });

  it.each<
    [string, 'onMicCallDeclined' | 'onMicCallEnded', () => Promise<Awaited<ReturnType<typeof watching>>>, string]
  >([
    ['declined while ringing', 'onMicCallDeclined', ringing, 'Call declined.'],
    ['ended by the employee', 'onMicCallEnded', onCall, 'Call ended.'],
  ])('%s: idle again, saying so', async (_name, handler, from, status) => {
    const fake = await from();
    act(() => fake.negotiations[0]?.handlers[handler]?.());
    expect(button('Start voice call')).toBeEnabled();
    expect(within(callControl()).getByRole('status')).toHaveTextContent(status);
    expect(fake.live.callEnds).toEqual([]);
  });

  it.each([
    ['microphone_not_permitted: no consent', 'Microphone call is not permitted for this session.'],
    ['agent_offline', 'The call could not be started.'],
  ])('a start refused with "%s" shows "%s" and stays idle', async (refusal, shown) => {
    const fake = await watching(CALL);
    fireEvent.click(button('Start voice call'));
    await act(async () => fake.live.callStarts[0]?.reject(new Error(refusal)));
    expect(button('Start voice call')).toBeEnabled();
    expect(within(callControl()).getByRole('status')).toHaveTextContent(shown);
  });

  it.each<[string, () => Promise<Awaited<ReturnType<typeof watching>>>, string]>([
    ['cancel while ringing', ringing, 'Cancel call'],
    ['hang up while on call', onCall, 'Hang up'],
  ])('%s: idle at once and the call is ended at the service, whose failure is ignored', async (_name, from, press) => {
    const fake = await from();
    fireEvent.click(button(press));
    expect(button('Start voice call')).toBeEnabled();
    expect(fake.live.callEnds.map((call) => call.args)).toEqual([['s1']]);
    await act(async () => fake.live.callEnds[0]?.reject(new Error('gone')));
    expect(within(callControl()).queryByRole('status')).toBeNull();
  });

  it('cancelled before the service answered: the answer does not ring, and ends the call', async () => {
    const fake = await watching(CALL);
    fireEvent.click(button('Start voice call'));
    expect(button('Start voice call')).toBeDisabled();
    fireEvent.click(button('Cancel call'));
    expect(fake.live.callEnds).toEqual([]);
    await act(async () => fake.live.callStarts[0]?.resolve());
    expect(screen.queryByText('Calling…')).toBeNull();
    expect(button('Start voice call')).toBeEnabled();
    expect(fake.live.callEnds.map((call) => call.args)).toEqual([['s1']]);
  });
});

describe('the chat while in control of the workstation', () => {
  async function inControlChatting() {
    const channel = fakeInputChannel();
    const fake = await chatting({ remoteControlPermitted: true }, { channel });
    fireEvent.click(button('Take control — send keyboard and mouse to this machine'));
    expect(screen.getByText('CONTROL ACTIVE')).toBeInTheDocument();
    return { ...fake, channel };
  }

  it('keys typed in the chat stay in the chat; keys elsewhere still go to the workstation', async () => {
    const fake = await inControlChatting();
    messageBox().focus();
    type('hi');
    expect(fireEvent.keyDown(messageBox(), { key: 'h' })).toBe(true);
    fireEvent.keyUp(messageBox(), { key: 'h' });
    fireEvent.keyDown(messageBox(), { key: 'Enter' });
    expect(fake.channel.sent).toEqual([]);
    expect(fake.live.chats.map((call) => call.args)).toEqual([['s1', 'hi']]);
    fireEvent.keyDown(window, { key: 'x' });
    expect(fake.channel.sent).toEqual([{ type: 'keydown', key: 'x' }]);
    expect(screen.getByText('CONTROL ACTIVE')).toBeInTheDocument();
  });

  it('pressing on the picture takes the keys back from the chat', async () => {
    await inControlChatting();
    messageBox().focus();
    expect(messageBox()).toHaveFocus();
    const picture = (screen.getByTestId('stream-video') as HTMLElement).parentElement as HTMLElement;
    fireEvent.pointerDown(picture, { clientX: 10, clientY: 10, button: 0 });
    expect(messageBox()).not.toHaveFocus();
  });
});
