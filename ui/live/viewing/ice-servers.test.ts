import { describe, expect, it, vi } from 'vitest';
import { FALLBACK_STUN_SERVER, iceServersFor, NO_ICE_SERVERS_WARNING } from './ice-servers';

const TURN = 'turn:relay.example:3478';

describe('ICE servers of a ticket', () => {
  it.each([
    ['absent', undefined],
    ['null', null],
    ['empty', []],
    ['not a list', { urls: TURN }],
    ['only list urls', [{ urls: ['stun:a.example', 'stun:b.example'] }]],
    ['only empty urls', [{ urls: '' }, { username: 'u', credential: 'c' }]],
    ['only entries that are not objects', ['stun:a.example', null]],
  ])('%s: one public STUN server and the warning', (_name, iceServers) => {
    const warn = vi.fn();
    const servers = iceServersFor(iceServers, warn);
    expect(servers).toEqual([FALLBACK_STUN_SERVER]);
    expect(String(servers[0]?.urls)).toMatch(/^stun:[^:]+:19302$/);
    expect(warn.mock.calls).toEqual([[NO_ICE_SERVERS_WARNING]]);
  });

  it.each([
    ['urls alone', { urls: TURN }, { urls: TURN }],
    ['a username without credential', { urls: TURN, username: 'admin' }, { urls: TURN }],
    ['a username with an empty credential', { urls: TURN, username: 'admin', credential: '' }, { urls: TURN }],
    ['a credential without username', { urls: TURN, credential: 'secret' }, { urls: TURN }],
    [
      'both username and credential',
      { urls: TURN, username: 'admin', credential: 'secret' },
      { urls: TURN, username: 'admin', credential: 'secret' },
    ],
    ['other members dropped', { urls: TURN, credentialType: 'password', extra: 1 }, { urls: TURN }],
  ])('%s', (_name, entry, expected) => {
    const warn = vi.fn();
    expect(iceServersFor([entry], warn)).toEqual([expected]);
    expect(warn).not.toHaveBeenCalled();
  });

  it('keeps usable entries in order and drops the rest', () => {
    const warn = vi.fn();
    const servers = iceServersFor(
      [
        { urls: 'stun:one.example' },
        { urls: ['stun:list.example'] },
        { urls: '' },
        { urls: TURN, username: 'u', credential: 'c' },
      ],
      warn,
    );
    expect(servers).toEqual([{ urls: 'stun:one.example' }, { urls: TURN, username: 'u', credential: 'c' }]);
    expect(warn).not.toHaveBeenCalled();
  });
});
