// The break card: take a break of a chosen length, watch its timer, end it.
import { useId } from 'react';
import { FailureLine } from '../../../core/views/failure-line';
import { LoadingIndicator } from '../../../core/views/loading-indicator';
import { useClock } from '../frame/use-clock';
import { WorkspacePanel } from '../frame/workspace-panel';
import { BREAK_LENGTHS_MINUTES, breakTimerView, elapsedSeconds, plannedSeconds } from './break-rules';
import type { BreakState } from './break-state';
import './break.css';

export function BreakCard({ state }: { state: BreakState }) {
  const now = useClock(1000, state.onBreak);
  const group = useId();
  return (
    <WorkspacePanel
      title="Break"
      className="ws-break"
      menu={{ name: 'Break options', actions: [{ label: 'Refresh status', run: state.refresh }] }}
    >
      {!state.loaded && state.error === null ? (
        <LoadingIndicator />
      ) : state.onBreak && state.record ? (
        <RunningBreak state={state} now={now} />
      ) : (
        <div className="ws-break__idle">
          <p className="ws-break__status">You are currently working.</p>
          <p className="ws-muted">Take a break to stay fresh and productive.</p>
          <fieldset className="ws-segments">
            <legend>Break length</legend>
            {BREAK_LENGTHS_MINUTES.map((minutes) => (
              <label key={minutes} className="ws-segments__option">
                <input
                  type="radio"
                  name={group}
                  value={minutes}
                  checked={state.chosenMinutes === minutes}
                  onChange={() => state.choose(minutes)}
                />
                <span>{minutes}m</span>
              </label>
            ))}
          </fieldset>
          <button type="button" className="vt-button vt-button--primary" disabled={state.busy} onClick={state.start}>
            {state.busy && <span className="vt-spinner" aria-hidden="true" />} Take a Break
          </button>
        </div>
      )}
      <FailureLine text={state.error} />
    </WorkspacePanel>
  );
}

function RunningBreak({ state, now }: { state: BreakState; now: number }) {
  const record = state.record;
  if (!record) return null;
  const view = breakTimerView(elapsedSeconds(record, now), plannedSeconds(record, state.chosenMinutes));
  return (
    <div className={`ws-break__running${view.over ? ' ws-break__running--over' : ''}`}>
      <p className="ws-break__status">You are on a break.</p>
      <p className="ws-break__timer" role="timer" aria-label="Break time">
        {view.timer}
      </p>
      <div
        className="ws-progress"
        role="progressbar"
        aria-label="Break progress"
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={Math.round(view.fill * 100)}
      >
        <span className="ws-progress__fill" style={{ width: `${view.fill * 100}%` }} />
      </div>
      <p className="ws-muted">{view.line}</p>
      <button type="button" className="vt-button vt-button--primary" disabled={state.busy} onClick={state.end}>
        {state.busy && <span className="vt-spinner" aria-hidden="true" />} End Break
      </button>
    </div>
  );
}
