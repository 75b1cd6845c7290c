import { describe, expect, it, vi } from 'vitest';
import { settle } from '../testing/settle';
import { fakeHubTransport } from './fake-hub-connection';
import type { ViewingJoin } from './hub-transport';

const setUp = fakeHubTransport;

/** A status connection that has started. */
async function startedStatus(s: ReturnType<typeof setUp>) {
  const opening = s.transport.openStatus({});
  await settle();
  s.latest().finishStart();
  return opening;
}

function viewingJoin(overrides: Partial<ViewingJoin> = {}): ViewingJoin {
  return {
    sessionId: 'session-1',
    ticketToken: 'ticket-1',
    onRejoined: vi.fn(),
    onRejoinFailed: vi.fn(),
    ...overrides,
  };
}

describe('hub transport', () => {
  it('holds a status connection and a viewing connection side by side, each with its own messages', async () => {
    const s = setUp();
    const statusMessage = vi.fn();
    const answer = vi.fn();
    const status = s.transport.openStatus({ StatusMessage: statusMessage });
    const viewing = s.transport.openViewing(viewingJoin(), { Answer: answer });
    await settle();
    expect(s.connections).toHaveLength(2);
    s.at(0).finishStart();
    s.at(1).finishStart();
    await Promise.all([status, viewing]);

    expect([...s.at(0).handlers.keys()]).toEqual(['StatusMessage']);
    expect([...s.at(1).handlers.keys()]).toEqual(['Answer']);
    s.at(0).emit('StatusMessage', { id: 'a' });
    s.at(1).emit('Answer', 'sdp');
    expect(statusMessage).toHaveBeenCalledWith({ id: 'a' });
    expect(answer).toHaveBeenCalledWith('sdp');

    expect(s.at(0).invocations).toEqual([]);
    expect(s.at(1).invocations).toEqual([{ method: 'JoinViewingSession', args: ['session-1', 'ticket-1'] }]);

    await (await viewing).stop();
    expect(s.at(1).stopped).toBe(1);
    expect(s.at(0).stopped).toBe(0);
  });

  it('subscribes the messages before the start, and completes only once started', async () => {
    const s = setUp();
    let done = false;
    const opening = s.transport.openStatus({ A: vi.fn(), B: vi.fn() });
    void opening.then(() => (done = true));
    await settle();
    expect(s.at(0).started).toBe(1);
    expect([...s.at(0).handlers.keys()]).toEqual(['A', 'B']);
    expect(done).toBe(false);
    s.at(0).finishStart();
    await settle();
    expect(done).toBe(true);
  });

  it.each([
    ['a failed status start', 'status'],
    ['a failed viewing start', 'viewing'],
  ] as const)('%s fails the opening and is not retried', async (_name, kind) => {
    const s = setUp();
    const opening = kind === 'status' ? s.transport.openStatus({}) : s.transport.openViewing(viewingJoin(), {});
    await settle();
    s.at(0).failStart('refused');
    await expect(opening).rejects.toThrow('refused');
    expect(s.connections).toHaveLength(1);
    expect(s.at(0).started).toBe(1);
    expect(s.at(0).invocations).toEqual([]);
  });

  it('a refused join fails the viewing opening with the server text and stops the connection', async () => {
    const s = setUp();
    const opening = s.transport.openViewing(viewingJoin(), {});
    await settle();
    s.at(0).refuse('JoinViewingSession', 'ticket_expired');
    s.at(0).finishStart();
    await expect(opening).rejects.toThrow('ticket_expired');
    expect(s.at(0).stopped).toBe(1);
  });

  it('after each automatic reconnection the viewing connection rejoins with the session id alone', async () => {
    const s = setUp();
    const join = viewingJoin();
    const reconnected = vi.fn();
    const opening = s.transport.openViewing(join, {});
    await settle();
    s.at(0).finishStart();
    (await opening).onReconnected(reconnected);

    s.at(0).loseConnection();
    s.at(0).reestablish();
    await settle();
    expect(s.at(0).invocations.slice(1)).toEqual([{ method: 'RejoinViewingSession', args: ['session-1'] }]);
    expect(join.onRejoined).toHaveBeenCalledTimes(1);
    expect(reconnected).toHaveBeenCalledTimes(1);

    s.at(0).refuse('RejoinViewingSession', 'session_gone');
    s.at(0).reestablish();
    await settle();
    expect(join.onRejoinFailed).toHaveBeenCalledWith('session_gone');
    expect(join.onRejoined).toHaveBeenCalledTimes(1);
  });

  it('an invocation refused by the server fails with its text; the status connection never rejoins', async () => {
    const s = setUp();
    const channel = await startedStatus(s);
    s.at(0).refuse('StartMicCall', 'microphone_not_permitted');
    await expect(channel.invoke('StartMicCall', 'session-1')).rejects.toThrow('microphone_not_permitted');
    s.at(0).reestablish();
    await settle();
    expect(s.at(0).invocations.map((call) => call.method)).toEqual(['StartMicCall']);
  });

  it('passes the reconnecting, reconnected and closed callbacks of the connection to its owner', async () => {
    const s = setUp();
    const channel = await startedStatus(s);
    const seen: string[] = [];
    channel.onReconnecting(() => seen.push('reconnecting'));
    channel.onReconnected(() => seen.push('reconnected'));
    channel.onClosed(() => seen.push('closed'));
    s.at(0).loseConnection();
    s.at(0).reestablish();
    s.at(0).close();
    expect(seen).toEqual(['reconnecting', 'reconnected', 'closed']);
  });
});
