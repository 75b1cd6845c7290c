import { describe, expect, it, vi } from 'vitest';
import { fakeHubTransport } from '../../core/hub/fake-hub-connection';
import { settle } from '../../core/testing/settle';
import { FakePeerConnection, fakeMicrophone } from './fake-peer-connection';
import { NO_ICE_SERVERS_WARNING } from './ice-servers';
import { openLiveView } from './negotiation';
import type { LiveViewHandlers, LiveViewOptions, StreamTicket } from './viewing-types';

const SESSION = 'session-1';

function ticketWith(fields: Partial<StreamTicket> = {}): StreamTicket {
  return {
    viewingSessionId: SESSION,
    token: 'ticket-token',
    iceServers: [{ urls: 'turn:relay.example', username: 'u', credential: 'c' }],
    audioPermitted: false,
    remoteControlPermitted: false,
    twoWayChat: false,
    microphonePermitted: false,
    ...fields,
  };
}

function handlerSpies(extra: Partial<LiveViewHandlers> = {}) {
  const spies = { onStream: vi.fn(), onConnectionLost: vi.fn(), onSessionEnded: vi.fn() };
  return { ...spies, ...extra } as typeof spies & Omit<LiveViewHandlers, keyof typeof spies>;
}

interface Opening {
  ticket?: StreamTicket;
  handlers?: LiveViewHandlers;
  options?: LiveViewOptions;
  isCancelled?: () => boolean;
}

function setUp(opening: Opening = {}) {
  const hub = fakeHubTransport();
  const microphone = fakeMicrophone();
  const warn = vi.fn();
  const pcs: FakePeerConnection[] = [];
  const handlers = opening.handlers ?? handlerSpies();
  const result = openLiveView(
    opening.ticket ?? ticketWith(),
    handlers,
    opening.isCancelled ?? (() => false),
    opening.options ?? {},
    {
      transport: hub.transport,
      createPeerConnection: (configuration) => {
        const pc = new FakePeerConnection(configuration);
        pcs.push(pc);
        return pc as unknown as RTCPeerConnection;
      },
      getUserMedia: microphone.getUserMedia,
      warn,
    },
  );
  // Unobserved until the test awaits it, so a failure here is no unhandled rejection.
  result.catch(() => undefined);
  const pc = () => pcs[0]!;
  const connection = () => hub.latest();
  const invocations = (method: string) => connection().invocations.filter((call) => call.method === method);
  return { result, handlers, hub, microphone, warn, pc, connection, invocations };
}

/** Lets the viewing connection start and join, then lets the offer go out. */
async function opened(opening: Opening = {}) {
  const s = setUp(opening);
  await settle();
  s.connection().finishStart();
  const handle = await s.result;
  return { ...s, handle };
}

describe('opening a live view', () => {
  it.each([
    ['video only', {}, {}, [['video', 'recvonly']], [], false, ['video']],
    [
      'audio to hear',
      { audioPermitted: true },
      {},
      [
        ['video', 'recvonly'],
        ['audio', 'recvonly'],
      ],
      [],
      false,
      ['video', 'audio'],
    ],
    [
      'audio to hear and talk',
      { audioPermitted: true },
      { enableTalk: true },
      [
        ['video', 'recvonly'],
        ['audio', 'sendrecv'],
      ],
      [],
      true,
      ['video', 'audio'],
    ],
    ['talk asked without audio', {}, { enableTalk: true }, [['video', 'recvonly']], [], false, ['video']],
    [
      'remote control',
      { remoteControlPermitted: true },
      {},
      [['video', 'recvonly']],
      ['input'],
      false,
      ['video', 'application'],
    ],
  ] as const)('%s', async (_name, fields, options, transceivers, channels, talks, sections) => {
    const s = await opened({ ticket: ticketWith(fields), options });
    expect(s.pc().transceivers.map((t) => [t.kind, t.direction])).toEqual(transceivers);
    expect(s.pc().dataChannels).toEqual(channels.map((label) => ({ label, init: undefined })));
    expect(s.handle?.inputChannel !== null).toBe(channels.length > 0);
    expect(s.handle?.talk !== null).toBe(talks);
    // The offer the agent receives lists exactly these media sections.
    const offer = String(s.invocations('SendOffer')[0]?.args[1]);
    expect([...offer.matchAll(/^m=(\w+)/gm)].map((match) => match[1])).toEqual(sections);
  });

  it('uses the ticket servers only, joins with the ticket, and sends the offer it set', async () => {
    const s = await opened();
    expect(s.pc().configuration).toEqual({
      iceServers: [{ urls: 'turn:relay.example', username: 'u', credential: 'c' }],
    });
    expect(s.warn).not.toHaveBeenCalled();
    expect(s.connection().invocations.map((call) => call.method)).toEqual(['JoinViewingSession', 'SendOffer']);
    expect(s.invocations('JoinViewingSession')[0]?.args).toEqual([SESSION, 'ticket-token']);
    expect(s.invocations('SendOffer')[0]?.args).toEqual([SESSION, s.pc().localDescription?.sdp]);
    expect(s.handle?.pc).toBe(s.pc());
  });

  it('a ticket without servers falls back to STUN with the warning', async () => {
    const s = await opened({ ticket: ticketWith({ iceServers: undefined }) });
    expect(s.pc().configuration.iceServers).toHaveLength(1);
    expect(s.warn.mock.calls).toEqual([[NO_ICE_SERVERS_WARNING]]);
  });

  it('candidates from the agent wait for the answer and then go in in arrival order, repaired', async () => {
    const s = await opened();
    s.connection().emit('IceCandidate', JSON.stringify({ candidate: 'one', sdpMid: '', sdpMLineIndex: 0 }));
    s.connection().emit('IceCandidate', JSON.stringify({ candidate: 'candidate:two', sdpMid: '0' }));
    s.connection().emit('IceCandidate', 'not json');
    await settle();
    expect(s.pc().addedCandidates).toEqual([]);

    s.connection().emit('Answer', 'v=0 answer');
    s.connection().emit('IceCandidate', JSON.stringify({ candidate: 'three', sdpMid: '0' }));
    await settle();
    expect(s.pc().remoteDescriptions).toEqual([{ type: 'answer', sdp: 'v=0 answer' }]);
    expect(s.pc().addedCandidates).toEqual([
      { candidate: 'candidate:one', sdpMLineIndex: 0 },
      { candidate: 'candidate:two', sdpMid: '0' },
      { candidate: 'candidate:three', sdpMid: '0' },
    ]);

    s.connection().emit('IceCandidate', JSON.stringify({ candidate: 'four', sdpMid: '0' }));
    await settle();
    expect(s.pc().addedCandidates.at(-1)).toEqual({ candidate: 'candidate:four', sdpMid: '0' });
  });

  it('an answer that cannot be applied leaves candidates queueing until one can', async () => {
    const s = await opened();
    s.pc().refuse('setRemoteDescription');
    s.connection().emit('IceCandidate', JSON.stringify({ candidate: 'candidate:a' }));
    s.connection().emit('Answer', 'bad answer');
    await settle();
    s.connection().emit('IceCandidate', JSON.stringify({ candidate: 'candidate:b' }));
    await settle();
    expect(s.pc().addedCandidates).toEqual([]);

    s.connection().emit('Answer', 'good answer');
    await settle();
    expect(s.pc().addedCandidates.map((c) => c.candidate)).toEqual(['candidate:a', 'candidate:b']);
  });

  it('a candidate the browser refuses is skipped and the rest still go in', async () => {
    const s = await opened();
    for (const name of ['a', 'b', 'c'])
      s.connection().emit('IceCandidate', JSON.stringify({ candidate: `candidate:${name}` }));
    s.pc().refuse('addIceCandidate');
    s.connection().emit('Answer', 'answer');
    await settle();
    expect(s.pc().addedCandidates.map((c) => c.candidate)).toEqual(['candidate:b', 'candidate:c']);
  });

  it('local candidates go to the agent as JSON without the end-of-candidates marker', async () => {
    const s = await opened();
    const relay = {
      candidate: 'candidate:1 1 udp 1 192.0.2.1 3478 typ relay',
      sdpMid: '0',
      sdpMLineIndex: 0,
      usernameFragment: 'uf',
    };
    const host = {
      candidate: 'candidate:2 1 udp 9 10.0.0.2 5000 typ host',
      sdpMid: '0',
      sdpMLineIndex: 0,
      usernameFragment: 'uf',
    };
    s.pc().emitLocalCandidate(relay);
    s.pc().emitLocalCandidate(host);
    s.pc().emitLocalCandidate({ candidate: '', sdpMid: '0', sdpMLineIndex: 0 });
    s.pc().emitLocalCandidate(null);
    expect(s.invocations('SendIceCandidateToAgent').map((call) => call.args)).toEqual([
      [SESSION, JSON.stringify(relay)],
      [SESSION, JSON.stringify(host)],
    ]);
  });

  it('a local candidate the hub refuses is no failure', async () => {
    const s = await opened();
    s.connection().refuse('SendIceCandidateToAgent', 'gone');
    s.pc().emitLocalCandidate({ candidate: 'candidate:1', sdpMid: '0' });
    await settle();
    expect(s.pc().closed).toBe(0);
  });

  it('each track event hands over its first stream', async () => {
    const handlers = handlerSpies();
    const s = await opened({ handlers });
    const first = { id: 'a' } as unknown as MediaStream;
    const second = { id: 'b' } as unknown as MediaStream;
    s.pc().emitTrack(first, second);
    s.pc().emitTrack();
    s.pc().emitTrack(second);
    expect(handlers.onStream.mock.calls).toEqual([[first], [second]]);
  });

  it.each([
    ['failed', 1],
    ['closed', 1],
    ['disconnected', 0],
    ['connected', 0],
    ['connecting', 0],
  ] as const)('a connection state of %s reports a lost connection %i time(s)', async (state, times) => {
    const s = await opened();
    s.pc().emitState(state);
    expect(s.handlers.onConnectionLost).toHaveBeenCalledTimes(times);
  });

  it('the service ending the session closes the peer connection before telling the caller', async () => {
    const log: string[] = [];
    const s = await opened({
      handlers: handlerSpies({ onSessionEnded: () => log.push(`ended after ${s.pc().closed} close`) }),
    });
    s.connection().emit('SessionEnded');
    expect(log).toEqual(['ended after 1 close']);
  });

  it('chat and voice call messages reach the handlers given; the mute flag is the second argument', async () => {
    const spies = {
      onChatMessage: vi.fn(),
      onMicCallAccepted: vi.fn(),
      onMicCallDeclined: vi.fn(),
      onMicCallEnded: vi.fn(),
      onMicCallMuteChanged: vi.fn(),
    };
    const s = await opened({ handlers: handlerSpies(spies) });
    s.connection().emit('ChatMessage', 'hello');
    s.connection().emit('MicCallAccepted');
    s.connection().emit('MicCallDeclined');
    s.connection().emit('MicCallEnded');
    s.connection().emit('MicCallMuteChanged', 'employee', true);
    s.connection().emit('MicCallMuteChanged', true, false);
    expect(spies.onChatMessage.mock.calls).toEqual([['hello']]);
    expect(
      [spies.onMicCallAccepted, spies.onMicCallDeclined, spies.onMicCallEnded].map((spy) => spy.mock.calls.length),
    ).toEqual([1, 1, 1]);
    expect(spies.onMicCallMuteChanged.mock.calls).toEqual([[true], [false]]);
  });

  it('only the messages with a handler are subscribed', async () => {
    const bare = await opened();
    expect([...bare.connection().handlers.keys()].sort()).toEqual(['Answer', 'IceCandidate', 'SessionEnded']);
    const chatting = await opened({
      handlers: handlerSpies({ onChatMessage: vi.fn(), onMicCallMuteChanged: vi.fn() }),
    });
    expect([...chatting.connection().handlers.keys()].sort()).toEqual([
      'Answer',
      'ChatMessage',
      'IceCandidate',
      'MicCallMuteChanged',
      'SessionEnded',
    ]);
  });

  it('the session joined again after a reconnection is reported', async () => {
    const s = await opened({ handlers: handlerSpies({ onReconnected: vi.fn(), onReconnectFailed: vi.fn() }) });
    s.connection().reestablish();
    await settle();
    expect(s.invocations('RejoinViewingSession')[0]?.args).toEqual([SESSION]);
    expect(s.handlers.onReconnected).toHaveBeenCalledTimes(1);
    expect(s.handlers.onReconnectFailed).not.toHaveBeenCalled();
    expect(s.pc().closed).toBe(0);
  });

  it('a failed rejoin closes the peer connection, then reports the failure text', async () => {
    const log: string[] = [];
    const s = await opened({
      handlers: handlerSpies({ onReconnectFailed: (message) => log.push(`${message} after ${s.pc().closed} close`) }),
    });
    s.connection().refuse('RejoinViewingSession', 'Viewing session not found.');
    s.connection().reestablish();
    await settle();
    expect(log).toEqual(['Viewing session not found. after 1 close']);
  });
});

describe('cancelling and failing on the way', () => {
  // The caller is asked after joining, after setting the offer and after sending it.
  it.each([
    ['after joining', 1, false],
    ['after the offer was set', 2, false],
    ['after the offer was sent', 3, true],
  ])('cancelled %s: nothing is left open', async (_name, cancelAtAsk, offerSent) => {
    let asks = 0;
    const s = setUp({
      ticket: ticketWith({ audioPermitted: true }),
      options: { enableTalk: true },
      isCancelled: () => ++asks >= cancelAtAsk,
    });
    await settle();
    s.connection().finishStart();
    expect(await s.result).toBeNull();
    expect(asks).toBe(cancelAtAsk);
    expect(s.pc().closed).toBe(1);
    expect(s.connection().stopped).toBe(1);
    expect(s.invocations('SendOffer')).toHaveLength(offerSent ? 1 : 0);
    expect(s.microphone.getUserMedia).not.toHaveBeenCalled();
  });

  it('cancelling while the join is still pending leaves no peer connection, viewing connection or microphone', async () => {
    let cancelled = false;
    const s = setUp({
      ticket: ticketWith({ audioPermitted: true }),
      options: { enableTalk: true },
      isCancelled: () => cancelled,
    });
    await settle();
    cancelled = true;
    s.connection().finishStart();
    expect(await s.result).toBeNull();
    expect(s.pc().closed).toBe(1);
    expect(s.connection().stopped).toBe(1);
    expect(s.pc().localDescription).toBeNull();
    expect(s.connection().invocations.map((call) => call.method)).toEqual(['JoinViewingSession']);
    expect(s.microphone.getUserMedia).not.toHaveBeenCalled();
  });

  it.each([
    [
      'the start',
      (s: ReturnType<typeof setUp>) => s.connection().failStart('negotiation failed'),
      'negotiation failed',
    ],
    [
      'the join',
      (s: ReturnType<typeof setUp>) => {
        s.connection().refuse('JoinViewingSession', 'Ticket expired.');
        s.connection().finishStart();
      },
      'Ticket expired.',
    ],
  ])(
    'a viewing connection whose %s fails closes the peer connection and fails with its error',
    async (_name, fail, text) => {
      const s = setUp();
      await settle();
      fail(s);
      await expect(s.result).rejects.toThrow(text);
      expect(s.pc().closed).toBe(1);
    },
  );

  it.each([
    ['creating the offer', (s: ReturnType<typeof setUp>) => s.pc().refuse('createOffer'), 'createOffer refused'],
    [
      'setting the offer',
      (s: ReturnType<typeof setUp>) => s.pc().refuse('setLocalDescription'),
      'setLocalDescription refused',
    ],
    [
      'sending the offer',
      (s: ReturnType<typeof setUp>) => s.connection().refuse('SendOffer', 'Agent offline.'),
      'Agent offline.',
    ],
  ])('a failure %s cleans up and fails with its error', async (_name, refuse, text) => {
    const s = setUp({ ticket: ticketWith({ audioPermitted: true }), options: { enableTalk: true } });
    await settle();
    refuse(s);
    s.connection().finishStart();
    await expect(s.result).rejects.toThrow(text);
    expect(s.pc().closed).toBe(1);
    expect(s.connection().stopped).toBe(1);
    expect(s.microphone.getUserMedia).not.toHaveBeenCalled();
  });
});

describe('the live view handle', () => {
  it('talks on the audio sender and hands the viewing connection to the chat', async () => {
    const s = await opened({ ticket: ticketWith({ audioPermitted: true }), options: { enableTalk: true } });
    const talking = s.handle!.talk!.start();
    const [track] = s.microphone.latest().grant();
    await talking;
    const audio = s.pc().transceivers.find((t) => t.kind === 'audio');
    expect(audio?.sender.replaceTrack.mock.calls).toEqual([[track]]);

    await s.handle!.signaling.sendChat(SESSION, 'hi');
    await s.handle!.signaling.startMicCall(SESSION);
    await s.handle!.signaling.endMicCall(SESSION);
    await s.handle!.signaling.stop();
    expect(s.connection().invocations.slice(-3)).toEqual([
      { method: 'SendChatToAgent', args: [SESSION, 'hi'] },
      { method: 'StartMicCall', args: [SESSION] },
      { method: 'EndMicCall', args: [SESSION] },
    ]);
    expect(s.connection().stopped).toBe(1);
  });

  it('an invocation the server refuses fails with its text', async () => {
    const s = await opened();
    s.connection().refuse('StartMicCall', 'microphone_not_permitted');
    await expect(s.handle!.signaling.startMicCall(SESSION)).rejects.toThrow('microphone_not_permitted');
  });
});
