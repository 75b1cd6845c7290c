import { describe, expect, it } from 'vitest';
import { repairCandidate } from './candidate-repair';

const LINE = '842163049 1 udp 1677729535 203.0.113.7 50410 typ srflx raddr 0.0.0.0 rport 0';

describe('repair of a candidate from the agent', () => {
  it.each([
    [
      'a line without the prefix gets it',
      { candidate: LINE, sdpMid: '0', sdpMLineIndex: 0 },
      { candidate: `candidate:${LINE}`, sdpMid: '0', sdpMLineIndex: 0 },
    ],
    [
      'a line with the prefix is unchanged',
      { candidate: `candidate:${LINE}`, sdpMid: '0' },
      { candidate: `candidate:${LINE}`, sdpMid: '0' },
    ],
    ['an empty line stays empty', { candidate: '', sdpMid: '0' }, { candidate: '', sdpMid: '0' }],
    [
      'an empty mid beside an index is removed',
      { candidate: `candidate:${LINE}`, sdpMid: '', sdpMLineIndex: 0 },
      { candidate: `candidate:${LINE}`, sdpMLineIndex: 0 },
    ],
    [
      'an empty mid without an index stays',
      { candidate: `candidate:${LINE}`, sdpMid: '' },
      { candidate: `candidate:${LINE}`, sdpMid: '' },
    ],
    [
      'an empty mid beside a null index stays',
      { candidate: `candidate:${LINE}`, sdpMid: '', sdpMLineIndex: null },
      { candidate: `candidate:${LINE}`, sdpMid: '', sdpMLineIndex: null },
    ],
    [
      'a named mid beside an index stays',
      { candidate: `candidate:${LINE}`, sdpMid: 'video', sdpMLineIndex: 0 },
      { candidate: `candidate:${LINE}`, sdpMid: 'video', sdpMLineIndex: 0 },
    ],
    [
      'other members pass unchanged',
      { candidate: LINE, usernameFragment: 'abcd' },
      { candidate: `candidate:${LINE}`, usernameFragment: 'abcd' },
    ],
  ])('%s', (_name, sent, expected) => {
    expect(repairCandidate(JSON.stringify(sent))).toEqual(expected);
  });

  it.each([
    ['not JSON', '{candidate'],
    ['a JSON text', '"candidate:1"'],
    ['a JSON list', '[]'],
    ['null', 'null'],
  ])('%s is no candidate', (_name, text) => {
    expect(repairCandidate(text)).toBeNull();
  });
});
