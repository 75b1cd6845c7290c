// "Verify saved files": the host re-hashes every saved file against its folder's
// checksum list and names what is missing, altered or not listed. The check runs
// in the host; this view polls its progress and may cancel it.
import { useEffect, useRef, useState } from 'react';
import type { ArchiveBridge, VerifyProgress, VerifyReport } from '../../core/archive-bridge';
import { errorMessage } from '../../core/api-error';
import { formatBytes } from '../../core/format/bytes';
import { formatCount } from '../../core/format/numbers';

export type VerifyHost = Pick<ArchiveBridge, 'verifySavedFiles' | 'verifyProgress' | 'cancelVerify'>;

export const VERIFY_FAILED = 'The saved files could not be checked.';
export const PROGRESS_EVERY_MS = 500;

type CheckState =
  | { phase: 'idle' }
  | { phase: 'running'; progress: VerifyProgress | null }
  | { phase: 'done'; report: VerifyReport }
  | { phase: 'failed'; message: string };

const FINDINGS: Array<[keyof Pick<VerifyReport, 'missing' | 'altered' | 'unlisted'>, string]> = [
  ['missing', 'Missing'],
  ['altered', 'Altered since saving'],
  ['unlisted', 'Not in any checksum list'],
];

export function verifySummary(report: VerifyReport): string {
  const problems = report.missing.length + report.altered.length + report.unlisted.length;
  const checked = `${formatCount(report.verified.length)} saved file(s) match their checksums`;
  if (report.cancelled) return `The check was cancelled; ${checked} so far.`;
  if (problems === 0) return `All ${checked}.`;
  return `${checked}; ${formatCount(problems)} need attention.`;
}

function progressText(progress: VerifyProgress | null): string {
  if (progress === null || !progress.running) return 'Checking saved files…';
  return (
    `Checking saved files: ${formatCount(progress.filesDone)} of ${formatCount(progress.filesTotal)} ` +
    `(${formatBytes(progress.bytesDone)} of ${formatBytes(progress.bytesTotal)})…`
  );
}

export function VerifySavedFiles({ host }: { host: VerifyHost }) {
  const [state, setState] = useState<CheckState>({ phase: 'idle' });
  const closed = useRef(false);

  useEffect(() => {
    closed.current = false;
    return () => {
      closed.current = true;
    };
  }, []);

  useEffect(() => {
    if (state.phase !== 'running') return;
    const poll = setInterval(() => {
      host.verifyProgress().then(
        (progress) => {
          if (closed.current) return;
          setState((current) => (current.phase === 'running' ? { phase: 'running', progress } : current));
        },
        () => undefined,
      );
    }, PROGRESS_EVERY_MS);
    return () => clearInterval(poll);
  }, [host, state.phase]);

  const start = () => {
    setState({ phase: 'running', progress: null });
    host.verifySavedFiles().then(
      (report) => {
        if (!closed.current) setState({ phase: 'done', report });
      },
      (error: unknown) => {
        if (!closed.current) setState({ phase: 'failed', message: errorMessage(error, VERIFY_FAILED) });
      },
    );
  };

  return (
    <div className="vt-save-panel__verify">
      <button type="button" className="vt-button" disabled={state.phase === 'running'} onClick={start}>
        Verify saved files
      </button>
      {state.phase === 'running' && (
        <>
          <span role="status">{progressText(state.progress)}</span>
          <button type="button" className="vt-button" onClick={() => void host.cancelVerify().catch(() => undefined)}>
            Cancel
          </button>
        </>
      )}
      {state.phase === 'failed' && <span role="alert">{state.message}</span>}
      {state.phase === 'done' && (
        <div className="vt-save-panel__verify-report" role="status">
          <p>{verifySummary(state.report)}</p>
          {FINDINGS.filter(([key]) => state.report[key].length > 0).map(([key, label]) => (
            <div key={key}>
              <p>
                {label} ({formatCount(state.report[key].length)}):
              </p>
              <ul aria-label={label}>
                {state.report[key].map((name) => (
                  <li key={name}>
                    <bdi>{name}</bdi>
                  </li>
                ))}
              </ul>
            </div>
          ))}
        </div>
      )}
    </div>
  );
}
