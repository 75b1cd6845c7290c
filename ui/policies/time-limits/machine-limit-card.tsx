// One time limit in force on a computer: how much is used and left, the bar, when
// a daily allowance comes back, and for the managers the actions on it.
import type { CSSProperties } from 'react';
import { roleColourVar } from '../../core/colour-roles';
import { createLocalDateTimeFormatter, parseInstant, type InstantFormatter } from '../../core/local-date-time';
import type { RequestClient } from '../../core/request/service-call';
import { PencilIcon, RestartIcon, TrashIcon } from '../../core/views/icons';
import {
  ADD_TIME_FAILED,
  MORE_TIME_MINUTES,
  REMOVE_FAILED,
  RESTART_FAILED,
  giveMoreTime,
  removeRule,
  restartRule,
  type TimeLimitStatus,
} from './api';
import { BusySpinner, KindMark, LimitIconButton } from './limit-parts';
import { displayName, durationText, repeatText, usageColour, usagePercent } from './time-limit-rules';
import type { LimitList } from './use-limit-list';

let resetFormat: InstantFormatter | null = null;

/** " · resets Mon 12:00 AM" in the computer's own time, or nothing. */
function resetsText(status: TimeLimitStatus): string {
  if (status.rule.repeat !== 'Daily' || status.periodEndsUtc === null) return '';
  const ms = parseInstant(status.periodEndsUtc);
  if (Number.isNaN(ms)) return '';
  resetFormat ??= createLocalDateTimeFormatter(undefined, { weekday: 'short', hour: 'numeric', minute: '2-digit' });
  return ` · resets ${resetFormat(ms)}`;
}

interface Props {
  machineId: string;
  status: TimeLimitStatus;
  canManage: boolean;
  list: LimitList<TimeLimitStatus>;
  client: RequestClient;
  onChange(): void;
}

export function MachineLimitCard({ machineId, status, canManage, list, client, onChange }: Props) {
  const { rule } = status;
  const name = displayName(rule);
  const percent = usagePercent(status);
  const own = rule.virtualMachineId !== null;
  const mine = list.busy !== null && list.busy.endsWith(`:${rule.id}`);
  const disabled = list.busy !== null;
  const style = {
    '--limit-colour': roleColourVar(usageColour(status)),
    '--limit-fill': `${percent}%`,
  } as CSSProperties;

  return (
    <li
      className={`vt-limit${rule.enabled ? '' : ' vt-limit--off'}`}
      style={style}
      data-rule={rule.id}
      aria-busy={mine || undefined}
    >
      <div className="vt-limit__line">
        <KindMark kind={rule.kind} />
        <bdi className="vt-limit__name">{name}</bdi>
        <span className="vt-limit__tag">{repeatText(rule.repeat)}</span>
        {!own && <span className="vt-limit__tag">all computers</span>}
        {!rule.enabled && <span className="vt-limit__tag vt-limit__tag--off">off</span>}
        <span className={`vt-limit__left${status.exhausted ? ' vt-limit__left--blocked' : ''}`}>
          {status.exhausted ? 'Used up — blocked' : `${durationText(status.remainingSeconds)} left`}
        </span>
      </div>
      <div
        className="vt-limit__bar"
        role="meter"
        aria-label={`${name} used`}
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={Math.round(percent)}
        aria-valuetext={`${Math.round(percent)} %`}
      >
        <span className="vt-limit__fill" />
      </div>
      <p className="vt-limit__usage">
        {durationText(status.secondsUsed)} used of {durationText(status.allowanceSeconds)}
        {resetsText(status)}
      </p>
      {canManage && (
        <div className="vt-limit__actions">
          {MORE_TIME_MINUTES.map((minutes) => (
            <button
              key={minutes}
              type="button"
              className="vt-button vt-limit__more"
              title={`Give this computer ${minutes} more minutes for now`}
              disabled={disabled}
              onClick={() =>
                void list.run(
                  `add-time:${rule.id}`,
                  () => giveMoreTime(machineId, rule.id, minutes, client),
                  ADD_TIME_FAILED,
                )
              }
            >
              +{minutes} min
            </button>
          ))}
          {own && (
            <>
              <span className="vt-limit__spacer" />
              {rule.repeat === 'Once' && (
                <LimitIconButton
                  label="Start over with the full time"
                  disabled={disabled}
                  onClick={() =>
                    void list.run(`restart:${rule.id}`, () => restartRule(rule.id, client), RESTART_FAILED)
                  }
                >
                  <RestartIcon />
                </LimitIconButton>
              )}
              <LimitIconButton label="Change this limit" disabled={disabled} onClick={onChange}>
                <PencilIcon />
              </LimitIconButton>
              <LimitIconButton
                label="Remove this limit"
                danger
                disabled={disabled}
                onClick={() => void list.run(`remove:${rule.id}`, () => removeRule(rule.id, client), REMOVE_FAILED)}
              >
                <TrashIcon />
              </LimitIconButton>
            </>
          )}
          {mine && <BusySpinner />}
        </div>
      )}
    </li>
  );
}
