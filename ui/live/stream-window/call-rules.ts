// The voice call control as a state machine: what each press, answer and event
// from the employee's side does, and when the call must be ended at the service.

export const CALL_NOT_PERMITTED = 'Microphone call is not permitted for this session.';
export const CALL_NOT_STARTED = 'The call could not be started.';
export const CALL_DECLINED = 'Call declined.';
export const CALL_ENDED = 'Call ended.';
export const EMPLOYEE_MUTED_HINT = 'The employee has muted their microphone';

export type CallPhase = 'idle' | 'ringing' | 'connected';

export interface CallState {
  phase: CallPhase;
  employeeMuted: boolean;
  status: string | null;
  /** The start whose answer is awaited; the control stays idle meanwhile. */
  starting: number | null;
  /** A start the administrator cancelled before its answer came. */
  cancelled: number | null;
  nextAttempt: number;
}

export type CallEvent =
  | { type: 'start' }
  | { type: 'started'; attempt: number }
  | { type: 'refused'; attempt: number; error: unknown }
  | { type: 'cancel' }
  | { type: 'accepted' }
  | { type: 'declined' }
  | { type: 'ended' }
  | { type: 'muteChanged'; muted: boolean }
  | { type: 'reset' };

/** `endCall`: tell the service the call is over. */
export interface CallStep {
  state: CallState;
  endCall: boolean;
}

export const IDLE_CALL: CallState = {
  phase: 'idle',
  employeeMuted: false,
  status: null,
  starting: null,
  cancelled: null,
  nextAttempt: 1,
};

export function callRefusalText(error: unknown): string {
  const text = error instanceof Error ? error.message : typeof error === 'string' ? error : '';
  return text.includes('microphone_not_permitted') ? CALL_NOT_PERMITTED : CALL_NOT_STARTED;
}

const stay = (state: CallState): CallStep => ({ state, endCall: false });

function over(state: CallState, status: string | null): CallState {
  return { ...state, phase: 'idle', employeeMuted: false, status, starting: null };
}

export function nextCall(state: CallState, event: CallEvent): CallStep {
  switch (event.type) {
    case 'start':
      if (state.phase !== 'idle' || state.starting !== null) return stay(state);
      return stay({ ...state, status: null, starting: state.nextAttempt, nextAttempt: state.nextAttempt + 1 });
    case 'started':
      if (event.attempt === state.cancelled) return { state: { ...state, cancelled: null }, endCall: true };
      if (event.attempt !== state.starting) return stay(state);
      // The employee may already have answered before the service's answer came back.
      return stay({ ...state, starting: null, phase: state.phase === 'idle' ? 'ringing' : state.phase });
    case 'refused':
      if (event.attempt === state.cancelled) return stay({ ...state, cancelled: null });
      if (event.attempt !== state.starting) return stay(state);
      return stay({ ...state, starting: null, status: callRefusalText(event.error) });
    case 'cancel':
      if (state.phase === 'idle' && state.starting !== null) {
        return stay({ ...state, status: null, starting: null, cancelled: state.starting });
      }
      if (state.phase === 'idle') return stay(state);
      return { state: over(state, null), endCall: true };
    case 'accepted':
      // Nothing asked for this call any more: it was cancelled or never placed.
      if (state.phase === 'idle' && state.starting === null) return stay(state);
      return stay({ ...state, phase: 'connected', status: null });
    case 'declined':
      return stay(over(state, CALL_DECLINED));
    case 'ended':
      return stay(over(state, CALL_ENDED));
    case 'muteChanged':
      return stay({ ...state, employeeMuted: event.muted });
    case 'reset':
      return stay({ ...IDLE_CALL, nextAttempt: state.nextAttempt });
  }
}
