// The voice call control, bottom left of the picture: start, ringing with
// cancel, on call with hang up, and the last word on how a call went.
import { PhoneIcon } from '../../core/views/icons';
import { EMPLOYEE_MUTED_HINT, type CallState } from './call-rules';
import { HintedButton } from './hinted-button';

interface Props {
  call: CallState;
  connected: boolean;
  onStart(): void;
  onCancel(): void;
}

export function VoiceCall({ call, connected, onStart, onCancel }: Props) {
  const { phase, employeeMuted, status, starting } = call;
  return (
    <div className="vt-call" data-call={phase}>
      <div className="vt-call__row">
        {phase === 'idle' && (
          <>
            <HintedButton hint="Start voice call" disabled={!connected || starting !== null} onClick={onStart}>
              <PhoneIcon /> Voice call
            </HintedButton>
            {/* The service has not answered the start yet; the administrator may still change their mind. */}
            {starting !== null && (
              <HintedButton hint="Cancel call" onClick={onCancel}>
                Cancel call
              </HintedButton>
            )}
          </>
        )}
        {phase === 'ringing' && (
          <>
            <span className="vt-call__state" role="status">
              <span className="vt-call__ring">
                <PhoneIcon />
              </span>
              Calling…
            </span>
            <HintedButton hint="Cancel call" onClick={onCancel}>
              Cancel call
            </HintedButton>
          </>
        )}
        {phase === 'connected' && (
          <>
            <span className="vt-call__state" role="status">
              <span className="vt-call__live" aria-hidden="true" />
              On call
            </span>
            {employeeMuted && (
              <span className="vt-call__muted" title={EMPLOYEE_MUTED_HINT}>
                Employee muted
                <span className="vt-chat__sender"> — {EMPLOYEE_MUTED_HINT}</span>
              </span>
            )}
            <HintedButton hint="Hang up" variant="active" onClick={onCancel}>
              Hang up
            </HintedButton>
          </>
        )}
      </div>
      {status !== null && (
        <p className="vt-call__status" role="status">
          {status}
        </p>
      )}
    </div>
  );
}
