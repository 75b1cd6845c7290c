// The Policies page's card of the time limits that apply to every computer;
// only a super administrator adds, changes, restarts or removes them.
import { useCallback, useId } from 'react';
import type { RequestClient } from '../../core/request/service-call';
import { PencilIcon, PlusIcon, RestartIcon, TrashIcon } from '../../core/views/icons';
import {
  REMOVE_FAILED,
  RESTART_FAILED,
  RULES_FAILED,
  addRule,
  fetchRules,
  removeRule,
  restartRule,
  saveRule,
} from './api';
import { LimitEditorForm, useLimitEditor } from './limit-editor';
import { BusySpinner, KindMark, LimitIconButton } from './limit-parts';
import { displayName, durationText, repeatText } from './time-limit-rules';
import { useLimitList } from './use-limit-list';
import './time-limits.css';

export interface EveryComputerLimitsCardProps {
  client: RequestClient;
  /** Only a super administrator may set a limit for every computer. */
  superAdministrator: boolean;
}

export function EveryComputerLimitsCard({ client, superAdministrator }: EveryComputerLimitsCardProps) {
  const load = useCallback(
    async (signal: AbortSignal) => (await fetchRules(client, signal)).filter((rule) => rule.virtualMachineId === null),
    [client],
  );
  const list = useLimitList({ load, loadFailed: RULES_FAILED, emptyOnFailure: true });
  const editor = useLimitEditor(
    list,
    (request) => addRule(null, request, client),
    (rule, request) => saveRule(rule, request, client),
  );
  const titleId = useId();
  const disabled = list.busy !== null;

  let body;
  if (list.items === null) body = <p className="vt-limits__text">Loading…</p>;
  else if (list.items.length === 0) body = <p className="vt-limits__empty">No time limits apply to every computer.</p>;
  else {
    body = (
      <ul className="vt-limits__rows">
        {list.items.map((rule) => {
          const mine = list.busy !== null && list.busy.endsWith(`:${rule.id}`);
          return (
            <li
              key={rule.id}
              className={`vt-limit-row${rule.enabled ? '' : ' vt-limit--off'}`}
              data-rule={rule.id}
              aria-busy={mine || undefined}
            >
              <KindMark kind={rule.kind} />
              <bdi className="vt-limit__name">{displayName(rule)}</bdi>
              <span className="vt-limit__tag">
                {durationText(rule.allowanceMinutes * 60)} {repeatText(rule.repeat)}
              </span>
              {!rule.enabled && <span className="vt-limit__tag vt-limit__tag--off">off</span>}
              {superAdministrator && (
                <span className="vt-limit-row__actions">
                  {mine && <BusySpinner />}
                  {rule.repeat === 'Once' && (
                    <LimitIconButton
                      label="Start over with the full time on every computer"
                      disabled={disabled}
                      onClick={() =>
                        void list.run(`restart:${rule.id}`, () => restartRule(rule.id, client), RESTART_FAILED)
                      }
                    >
                      <RestartIcon />
                    </LimitIconButton>
                  )}
                  <LimitIconButton
                    label={`Change the limit on ${rule.target}`}
                    disabled={disabled}
                    onClick={() => editor.openChange(rule)}
                  >
                    <PencilIcon />
                  </LimitIconButton>
                  <LimitIconButton
                    label={`Remove the limit on ${rule.target}`}
                    danger
                    disabled={disabled}
                    onClick={() => void list.run(`remove:${rule.id}`, () => removeRule(rule.id, client), REMOVE_FAILED)}
                  >
                    <TrashIcon />
                  </LimitIconButton>
                </span>
              )}
            </li>
          );
        })}
      </ul>
    );
  }

  return (
    <section
      className="vt-limits-card vt-limits"
      aria-labelledby={titleId}
      aria-busy={list.items === null || undefined}
    >
      <h3 id={titleId} className="vt-limits-card__title">
        Website &amp; app time limits — every computer
      </h3>
      <p className="vt-limits__text">
        A limit here applies on every computer; each computer counts its own time. To limit one computer, or to give
        someone more time, open that computer and use its Time limits tab. A computer&apos;s own limit for the same
        website or app replaces the one set here.
      </p>
      {superAdministrator ? (
        !editor.open && (
          <div className="vt-limits__head">
            <button type="button" className="vt-button vt-button--primary" disabled={disabled} onClick={editor.openNew}>
              <PlusIcon /> Add a time limit for every computer
            </button>
          </div>
        )
      ) : (
        <p className="vt-limits__note">Only a super administrator can set a limit for every computer.</p>
      )}
      {list.error && (
        <p className="vt-notice vt-notice--error vt-limits__error" role="alert">
          {list.error}
        </p>
      )}
      {superAdministrator && (
        <LimitEditorForm editor={editor} list={list} newTitle="New time limit for every computer" />
      )}
      {body}
    </section>
  );
}
