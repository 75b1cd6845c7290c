// The dialogs of a violation: release (Unfreeze or Clear) and the auto-release timer.
import { useState } from 'react';
import { errorMessage } from '../../core/api-error';
import { ConfirmDialog } from '../../core/views/confirm-dialog';
import { CLEAR_FAILED, TIMER_FAILED } from './api';
import { DEFAULT_LOCK_MINUTES, LOCK_DURATIONS } from './violation-rules';

const STILL_LOCKED = ' The machine is still locked.';

/** Runs a lock action; a failure says the machine is still locked. */
async function onLock(action: () => Promise<void>, fallback: string): Promise<void> {
  try {
    await action();
  } catch (error) {
    throw new Error(errorMessage(error, fallback) + STILL_LOCKED);
  }
}

interface ReleaseProps {
  locked: boolean;
  release(): Promise<void>;
  onClose(): void;
}

export function ReleaseDialog({ locked, release, onClose }: ReleaseProps) {
  return locked ? (
    <ConfirmDialog
      title="Unfreeze this machine"
      subject="Release this machine's lockout now?"
      explanation="This lifts the full-screen lockout right away, so the employee regains access to their machine immediately."
      confirmLabel="Unfreeze"
      busyLabel="Unfreezing…"
      onConfirm={() => onLock(release, CLEAR_FAILED)}
      onClose={onClose}
    />
  ) : (
    <ConfirmDialog
      title="Clear violation"
      subject="Clear this violation?"
      explanation="This marks the violation cleared. It stays in the history and can be reviewed later."
      confirmLabel="Clear"
      busyLabel="Clearing…"
      onConfirm={release}
      onClose={onClose}
    />
  );
}

interface TimerProps {
  setTimer(minutes: number): Promise<void>;
  onClose(): void;
}

export function TimerDialog({ setTimer, onClose }: TimerProps) {
  const [minutes, setMinutes] = useState<number>(DEFAULT_LOCK_MINUTES);
  return (
    <ConfirmDialog
      title="Put a timer"
      subject={
        <fieldset className="vt-security__durations">
          <legend>Auto-release this machine's lockout after…</legend>
          {LOCK_DURATIONS.map((d) => (
            <label key={d.minutes}>
              <input
                type="radio"
                name="lock-duration"
                value={d.minutes}
                checked={minutes === d.minutes}
                onChange={() => setMinutes(d.minutes)}
              />
              {d.label}
            </label>
          ))}
        </fieldset>
      }
      explanation="The employee keeps the lock until then, and it releases on its own — you do not have to come back. The countdown runs on the server, so it holds through a restart and is not affected by anything the employee does to their machine. You can still Unfreeze early at any time."
      confirmLabel="Set timer"
      busyLabel="Setting timer…"
      onConfirm={() => onLock(() => setTimer(minutes), TIMER_FAILED)}
      onClose={onClose}
    />
  );
}
