// A computer's time limits with what it has used of each, reloaded every 30 s
// and after every action; the managers add, change, restart and remove its own
// limits and give it more time, also on the limits for every computer.
import { useCallback } from 'react';
import type { RequestClient } from '../../core/request/service-call';
import { PlusIcon } from '../../core/views/icons';
import { STATUSES_FAILED, addRule, fetchMachineLimits, saveRule } from './api';
import { LimitEditorForm, useLimitEditor } from './limit-editor';
import { MachineLimitCard } from './machine-limit-card';
import { useLimitList } from './use-limit-list';
import './time-limits.css';

export interface MachineLimitsTabProps {
  machineId: string;
  /** SuperAdministrator or Administrator: may change what the tab shows. */
  canManage: boolean;
  client: RequestClient;
  /** How often the list reloads by itself. */
  reloadEveryMs?: number;
}

export const MACHINE_LIMITS_RELOAD_MS = 30000;

export function MachineLimitsTab({
  machineId,
  canManage,
  client,
  reloadEveryMs = MACHINE_LIMITS_RELOAD_MS,
}: MachineLimitsTabProps) {
  const load = useCallback((signal: AbortSignal) => fetchMachineLimits(machineId, client, signal), [machineId, client]);
  const list = useLimitList({ load, loadFailed: STATUSES_FAILED, everyMs: reloadEveryMs });
  const editor = useLimitEditor(
    list,
    (request) => addRule(machineId, request, client),
    (rule, request) => saveRule(rule, request, client),
  );

  let body;
  if (list.items === null) body = <p className="vt-limits__text">Loading…</p>;
  else if (list.items.length === 0 && !editor.open)
    body = <p className="vt-limits__empty">No time limits on this computer.</p>;
  else if (list.items.length > 0) {
    body = (
      <ul className="vt-limits__list">
        {list.items.map((status) => (
          <MachineLimitCard
            key={status.rule.id}
            machineId={machineId}
            status={status}
            canManage={canManage}
            list={list}
            client={client}
            onChange={() => editor.openChange(status.rule)}
          />
        ))}
      </ul>
    );
  }

  return (
    <div className="vt-drawer__tab-body vt-limits">
      <section className="vt-limits__section" aria-label="Time limits" aria-busy={list.items === null || undefined}>
        <p className="vt-limits__text">
          Limit how long a website or an app can be used on this computer. When the time is used, it is blocked until
          the limit resets or you give more time. Website limits need browser extension 1.6.0.
        </p>
        {canManage && !editor.open && (
          <div className="vt-limits__head">
            <button
              type="button"
              className="vt-button vt-button--primary"
              disabled={list.busy !== null}
              onClick={editor.openNew}
            >
              <PlusIcon /> Add a time limit
            </button>
          </div>
        )}
        {list.error && (
          <p className="vt-notice vt-notice--error vt-limits__error" role="alert">
            {list.error}
          </p>
        )}
        {canManage && <LimitEditorForm editor={editor} list={list} newTitle="New time limit for this computer" />}
        {body}
      </section>
    </div>
  );
}
