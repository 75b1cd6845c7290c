import { describe, expect, it } from 'vitest';
import {
  CALL_DECLINED,
  CALL_ENDED,
  CALL_NOT_PERMITTED,
  CALL_NOT_STARTED,
  IDLE_CALL,
  callRefusalText,
  nextCall,
  type CallEvent,
  type CallState,
} from './call-rules';

/** Runs the events in order and answers the last state and every end the service was told of. */
function run(events: CallEvent[], from: CallState = IDLE_CALL) {
  let state = from;
  let ends = 0;
  for (const event of events) {
    const step = nextCall(state, event);
    state = step.state;
    if (step.endCall) ends += 1;
  }
  return { state, ends };
}

const look = ({ state, ends }: ReturnType<typeof run>) => ({
  phase: state.phase,
  muted: state.employeeMuted,
  status: state.status,
  ends,
});

const START: CallEvent = { type: 'start' };
const ANSWERED = (attempt = 1): CallEvent => ({ type: 'started', attempt });
const REFUSED = (error: unknown, attempt = 1): CallEvent => ({ type: 'refused', attempt, error });
const RINGING: CallEvent[] = [START, ANSWERED()];
const ON_CALL: CallEvent[] = [...RINGING, { type: 'accepted' }];

describe('the voice call', () => {
  it.each<[string, CallEvent[], ReturnType<typeof look>]>([
    [
      'pressing start keeps the control idle until the service answers',
      [START],
      { phase: 'idle', muted: false, status: null, ends: 0 },
    ],
    ['the answer rings', RINGING, { phase: 'ringing', muted: false, status: null, ends: 0 }],
    [
      'a refusal naming the microphone',
      [START, REFUSED(new Error('microphone_not_permitted: consent withdrawn'))],
      { phase: 'idle', muted: false, status: CALL_NOT_PERMITTED, ends: 0 },
    ],
    [
      'any other refusal',
      [START, REFUSED(new Error('agent offline'))],
      { phase: 'idle', muted: false, status: CALL_NOT_STARTED, ends: 0 },
    ],
    ['accepted', ON_CALL, { phase: 'connected', muted: false, status: null, ends: 0 }],
    [
      'declined while ringing',
      [...RINGING, { type: 'declined' }],
      { phase: 'idle', muted: false, status: CALL_DECLINED, ends: 0 },
    ],
    [
      'ended by the employee while muted',
      [...ON_CALL, { type: 'muteChanged', muted: true }, { type: 'ended' }],
      { phase: 'idle', muted: false, status: CALL_ENDED, ends: 0 },
    ],
    [
      'the employee mutes',
      [...ON_CALL, { type: 'muteChanged', muted: true }],
      { phase: 'connected', muted: true, status: null, ends: 0 },
    ],
    [
      'and unmutes',
      [...ON_CALL, { type: 'muteChanged', muted: true }, { type: 'muteChanged', muted: false }],
      { phase: 'connected', muted: false, status: null, ends: 0 },
    ],
    [
      'cancel while ringing ends the call',
      [...RINGING, { type: 'cancel' }],
      { phase: 'idle', muted: false, status: null, ends: 1 },
    ],
    [
      'hang up while on call ends it and forgets the mute',
      [...ON_CALL, { type: 'muteChanged', muted: true }, { type: 'cancel' }],
      { phase: 'idle', muted: false, status: null, ends: 1 },
    ],
    [
      'a new start clears the last status',
      [...RINGING, { type: 'declined' }, START],
      { phase: 'idle', muted: false, status: null, ends: 0 },
    ],
    [
      'cancel with nothing going on does nothing',
      [{ type: 'cancel' }],
      { phase: 'idle', muted: false, status: null, ends: 0 },
    ],
    [
      'the employee accepting before the service answers: on call, and the answer keeps it so',
      [START, { type: 'accepted' }, ANSWERED()],
      { phase: 'connected', muted: false, status: null, ends: 0 },
    ],
    [
      'a decline before the service answers: the answer does not ring again',
      [START, { type: 'declined' }, ANSWERED()],
      { phase: 'idle', muted: false, status: CALL_DECLINED, ends: 0 },
    ],
  ])('%s', (_name, events, expected) => {
    expect(look(run(events))).toEqual(expected);
  });

  it.each<[string, CallEvent[]]>([
    ['idle', []],
    ['ringing', RINGING],
    ['on call and muted', [...ON_CALL, { type: 'muteChanged', muted: true }]],
    ['after a refusal', [START, REFUSED(new Error('x'))]],
  ])('tear-down from %s: idle, unmuted, no status, and nothing sent', (_name, events) => {
    expect(look(run([...events, { type: 'reset' }]))).toEqual({ phase: 'idle', muted: false, status: null, ends: 0 });
  });

  it.each<[string, CallEvent[], number]>([
    ['a start answered after a tear-down does not ring the new view', [START, { type: 'reset' }, ANSWERED()], 0],
    [
      'a start refused after a tear-down shows nothing',
      [START, { type: 'reset' }, REFUSED(new Error('microphone_not_permitted'))],
      0,
    ],
    ['a start cancelled before its answer is ended once the answer comes', [START, { type: 'cancel' }, ANSWERED()], 1],
    [
      'an acceptance racing the cancel does not put the administrator on a call',
      [START, { type: 'cancel' }, { type: 'accepted' }, ANSWERED()],
      1,
    ],
    [
      'a cancelled start that is refused shows nothing and needs no end',
      [START, { type: 'cancel' }, REFUSED(new Error('microphone_not_permitted'))],
      0,
    ],
  ])('%s', (_name, events, ends) => {
    expect(look(run(events))).toEqual({ phase: 'idle', muted: false, status: null, ends });
  });

  it('the older of two starts cannot ring the newer', () => {
    const refusedFirst = run([START, REFUSED(new Error('busy')), START]);
    expect(look(run([ANSWERED(1)], refusedFirst.state))).toMatchObject({ phase: 'idle', ends: 0 });
    expect(look(run([ANSWERED(2)], refusedFirst.state))).toMatchObject({ phase: 'ringing', ends: 0 });
  });
});

describe('a start the administrator cancels before the answer', () => {
  it('stays idle and sends nothing until the service answers it', () => {
    expect(look(run([START, { type: 'cancel' }]))).toEqual({ phase: 'idle', muted: false, status: null, ends: 0 });
  });

  it('a new start after the cancel rings on its own answer and still ends the old one', () => {
    const both = run([START, { type: 'cancel' }, START]);
    const first = nextCall(both.state, ANSWERED(1));
    expect(first.endCall).toBe(true);
    expect(first.state.phase).toBe('idle');
    const second = nextCall(first.state, ANSWERED(2));
    expect(second).toMatchObject({ endCall: false, state: { phase: 'ringing' } });
  });
});

describe('refusal texts', () => {
  it.each<[unknown, string]>([
    [new Error('microphone_not_permitted'), CALL_NOT_PERMITTED],
    [new Error('HubException: microphone_not_permitted: no legal sign-off'), CALL_NOT_PERMITTED],
    ['microphone_not_permitted', CALL_NOT_PERMITTED],
    [new Error('Microphone not permitted'), CALL_NOT_STARTED],
    [new Error(''), CALL_NOT_STARTED],
    [undefined, CALL_NOT_STARTED],
  ])('%s → %s', (error, expected) => {
    expect(callRefusalText(error)).toBe(expected);
  });
});
