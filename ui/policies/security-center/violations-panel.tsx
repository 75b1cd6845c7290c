// The Security Violations panel: the outstanding (or every) violation, reloaded
// quietly every 15 seconds unless a dialog is open.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { errorMessage } from '../../core/api-error';
import type { RequestClient } from '../../core/request/service-call';
import { FailureLine } from '../../core/views/failure-line';
import type { ImageUrls } from '../../media/screenshots/screenshot-services';
import { clearViolation, fetchViolations, setLockTimer, VIOLATIONS_FAILED, type SecurityViolation } from './api';
import { queuedClient } from './snapshot-queue';
import { ReleaseDialog, TimerDialog } from './violation-dialogs';
import { ViolationRow } from './violation-row';
import { lockedLine, lockoutOffLine } from './violation-rules';

export const SILENT_RELOAD_MS = 15000;
const NO_STALE_LIST =
  ' No list is shown rather than a stale one, because an out-of-date list here would read as “nothing outstanding”.';

interface Props {
  client: RequestClient;
  imageUrls: ImageUrls;
  now(): Date;
  /** After a lock was lifted or timed: the shell's bell and badges follow. */
  onChanged?(): void;
}

type Open = { kind: 'release' | 'timer'; violation: SecurityViolation } | null;

export function ViolationsPanel({ client, imageUrls, now, onChanged }: Props) {
  const [includeCleared, setIncludeCleared] = useState(false);
  const [list, setList] = useState<SecurityViolation[] | null>(null);
  const [loading, setLoading] = useState(true);
  const [failure, setFailure] = useState<string | null>(null);
  const [open, setOpen] = useState<Open>(null);
  const generation = useRef(0);
  const snapshots = useMemo(() => queuedClient(client), [client]);

  const load = useCallback(
    async (silent: boolean) => {
      const mine = ++generation.current;
      if (!silent) setLoading(true);
      try {
        const answer = await fetchViolations(client, includeCleared);
        if (mine !== generation.current) return;
        setList(answer);
        setFailure(null);
      } catch (error) {
        if (mine !== generation.current || silent) return;
        setList(null);
        setFailure(errorMessage(error, VIOLATIONS_FAILED) + NO_STALE_LIST);
      } finally {
        if (mine === generation.current) setLoading(false);
      }
    },
    [client, includeCleared],
  );

  useEffect(() => {
    void load(false);
  }, [load]);

  useEffect(() => {
    if (open !== null) return;
    const timer = setInterval(() => void load(true), SILENT_RELOAD_MS);
    return () => clearInterval(timer);
  }, [load, open]);

  const afterChange = async () => {
    await load(false);
    onChanged?.();
  };

  const at = now();
  const red = list && lockedLine(list);
  const amber = list && lockoutOffLine(list);
  return (
    <section className="vt-card vt-security__panel" aria-labelledby="vt-violations-title">
      <div className="vt-security__panel-head">
        <h2 id="vt-violations-title">Security Violations</h2>
        <label>
          <input
            type="checkbox"
            aria-label="Include cleared violations"
            checked={includeCleared}
            onChange={(e) => setIncludeCleared(e.target.checked)}
          />
          Include cleared
        </label>
        <button type="button" className="vt-button" aria-label="Refresh violations" onClick={() => void load(false)}>
          Refresh
        </button>
      </div>
      <p>
        Reported by the monitoring agent and GitHub Guard on enrolled machines. A violation marked{' '}
        <strong>LOCKED</strong> is holding a full-screen notice on that employee’s screen — you can release it right
        away, or schedule it to lift itself after a set time. A machine whose <strong>Violation lockout</strong> policy
        is switched off shows no notice, and its violations are marked accordingly.
      </p>
      {loading && <p role="status">Loading violations...</p>}
      <FailureLine text={failure} />
      {red && <p className="vt-security__line vt-security__line--red">{red}</p>}
      {amber && <p className="vt-security__line vt-security__line--amber">{amber}</p>}
      {list !== null && list.length === 0 && (
        <p>
          {includeCleared
            ? 'No violations have ever been reported.'
            : 'Nothing outstanding. Every reported violation has been cleared.'}
        </p>
      )}
      {list !== null && list.length > 0 && (
        <ul className="vt-security__list">
          {list.map((v) => (
            <ViolationRow
              key={v.id}
              violation={v}
              now={at}
              client={snapshots}
              imageUrls={imageUrls}
              onRelease={(violation) => setOpen({ kind: 'release', violation })}
              onTimer={(violation) => setOpen({ kind: 'timer', violation })}
            />
          ))}
        </ul>
      )}
      {open?.kind === 'release' && (
        <ReleaseDialog
          locked={open.violation.lockoutInEffect}
          release={async () => {
            await clearViolation(client, open.violation.id);
            await afterChange();
          }}
          onClose={() => setOpen(null)}
        />
      )}
      {open?.kind === 'timer' && (
        <TimerDialog
          setTimer={async (minutes) => {
            await setLockTimer(client, open.violation.id, minutes);
            await afterChange();
          }}
          onClose={() => setOpen(null)}
        />
      )}
    </section>
  );
}
