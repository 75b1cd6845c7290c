import { describe, expect, it } from 'vitest';
import {
  CHAT_SEND_FAILED,
  draftAfterRefusal,
  launcherLabel,
  messageId,
  sendFailureText,
  textToSend,
  unreadCount,
  type ChatMessage,
  type ChatSender,
} from './chat-rules';

const FIXED_NOW = 1_765_000_000_123;

describe('message ids', () => {
  it('take the platform UUID when it has one', () => {
    expect(
      messageId({ randomUUID: () => 'c7f1d9a2-0000-4000-8000-000000000001', now: () => FIXED_NOW, random: () => 0.5 }),
    ).toBe('c7f1d9a2-0000-4000-8000-000000000001');
  });

  it.each([
    [0.5, `${FIXED_NOW}-i`],
    [0.123456, `${FIXED_NOW}-${(0.123456).toString(36).slice(2)}`],
    [0, `${FIXED_NOW}-0`],
  ])('without one: the time, "-" and random %d in base 36', (random, expected) => {
    expect(messageId({ now: () => FIXED_NOW, random: () => random })).toBe(expected);
  });

  it('two ids made in the same millisecond differ', () => {
    const randoms = [0.25, 0.75];
    const source = { now: () => FIXED_NOW, random: () => randoms.shift() ?? 0 };
    expect(messageId(source)).not.toBe(messageId(source));
  });
});

describe('what a send carries', () => {
  it.each<[string, boolean, string | null]>([
    ['hello', true, 'hello'],
    ['  spaced out \n', true, 'spaced out'],
    ['line one\nline two', true, 'line one\nline two'],
    ['   ', true, null],
    ['\n\t', true, null],
    ['', true, null],
    ['hello', false, null],
  ])('%j with a connection %s sends %j', (typed, canSend, expected) => {
    expect(textToSend(typed, canSend)).toBe(expected);
  });
});

function conversation(...from: ChatSender[]): ChatMessage[] {
  return from.map((who, i) => ({ id: String(i), from: who, text: `m${i}`, ts: i }));
}

describe('the unread count', () => {
  it.each<[string, ChatMessage[], number, number]>([
    ['nothing yet', conversation(), 0, 0],
    ['three from the employee while closed', conversation('employee', 'employee', 'employee'), 0, 3],
    ['all seen once the panel opened', conversation('employee', 'employee', 'employee'), 3, 0],
    ['one more after closing', conversation('employee', 'employee', 'employee', 'employee'), 3, 1],
    ['own messages never count', conversation('operator', 'employee', 'operator'), 0, 1],
    ['seen past the end counts nothing', conversation('employee'), 5, 0],
  ])('%s', (_name, messages, seen, expected) => {
    expect(unreadCount(messages, seen)).toBe(expected);
  });

  it.each([
    [0, 'Open chat'],
    [1, 'Open chat (1 unread)'],
    [12, 'Open chat (12 unread)'],
  ])('%d unread labels the launcher "%s"', (unread, label) => {
    expect(launcherLabel(unread)).toBe(label);
  });
});

describe('a refused message', () => {
  it.each<[string, unknown, string]>([
    [
      'the server says why',
      new Error('chat_not_permitted: chat is off for this session'),
      'chat_not_permitted: chat is off for this session',
    ],
    ['a failure without words', new Error(''), CHAT_SEND_FAILED],
    ['blank words', new Error('  '), CHAT_SEND_FAILED],
    ['a bare string', 'hub closed', 'hub closed'],
    ['something else entirely', { code: 3 }, CHAT_SEND_FAILED],
  ])('%s', (_name, error, expected) => {
    expect(sendFailureText(error)).toBe(expected);
  });

  it.each([
    ['nothing typed since: the refused text alone', 'are you there?', '', 'are you there?'],
    ['spaces typed since count as nothing', 'are you there?', '  ', 'are you there?'],
    ['typed since: both, the refused text first', 'are you there?', 'hello', 'are you there?\nhello'],
  ])('%s', (_name, refused, since, expected) => {
    expect(draftAfterRefusal(refused, since)).toBe(expected);
  });
});
