// The voice call with the employee for the live view of the moment; it only
// rings and ends the call, the media is the session's own.
import { useCallback, useMemo, useRef, useState } from 'react';
import type { ViewingSignalling } from '../viewing/viewing-types';
import { IDLE_CALL, nextCall, type CallEvent, type CallState } from './call-rules';
import type { ViewingLink } from './use-chat';

function endCall(signalling: ViewingSignalling, sessionId: string): void {
  signalling.endMicCall(sessionId).catch(() => undefined);
}

export function useVoiceCall(link: ViewingLink) {
  const [call, setCall] = useState<CallState>(IDLE_CALL);
  const current = useRef<CallState>(IDLE_CALL);
  const linkRef = useRef(link);
  linkRef.current = link;

  /** Applies one event and answers whether the call must be ended at the service. */
  const apply = useCallback((event: CallEvent): boolean => {
    const step = nextCall(current.current, event);
    current.current = step.state;
    setCall(step.state);
    return step.endCall;
  }, []);

  const start = useCallback(() => {
    const { signalling, sessionId } = linkRef.current;
    if (signalling === null || sessionId === null) return;
    apply({ type: 'start' });
    const attempt = current.current.starting;
    if (attempt === null) return;
    signalling.startMicCall(sessionId).then(
      () => {
        if (apply({ type: 'started', attempt })) endCall(signalling, sessionId);
      },
      (error: unknown) => void apply({ type: 'refused', attempt, error }),
    );
  }, [apply]);

  /** Cancel while ringing and hang up while on call are the same press. */
  const cancel = useCallback(() => {
    const { signalling, sessionId } = linkRef.current;
    if (apply({ type: 'cancel' }) && signalling !== null && sessionId !== null) endCall(signalling, sessionId);
  }, [apply]);

  const events = useMemo(
    () => ({
      onMicCallAccepted: () => void apply({ type: 'accepted' }),
      onMicCallDeclined: () => void apply({ type: 'declined' }),
      onMicCallEnded: () => void apply({ type: 'ended' }),
      onMicCallMuteChanged: (muted: boolean) => void apply({ type: 'muteChanged', muted }),
    }),
    [apply],
  );

  // A tear-down sends nothing: the viewing connection is stopped with it.
  const reset = useCallback(() => void apply({ type: 'reset' }), [apply]);

  return { call, start, cancel, events, reset };
}
