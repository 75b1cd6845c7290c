// The Policies page on plain props: the global policy or one machine's, chosen
// under "Applies to", with its counter, switches and safeguard; below them the
// cards other policies bring.
import { useMemo, useState, type ReactNode } from 'react';
import { formatInstant } from '../../core/local-date-time';
import type { RequestClient } from '../../core/request/service-call';
import { LoadingIndicator } from '../../core/views/loading-indicator';
import { fetchGlobalPolicy, fetchMachinePolicy, saveGlobalPolicy, saveMachinePolicy, type PolicyRecord } from './api';
import type { PolicyToggles } from './capabilities';
import { MaintenanceBanner } from './maintenance-banner';
import { MaintenanceConfirmDialog } from './maintenance-confirm-dialog';
import { PolicyActions } from './policy-actions';
import { PolicyNoticeBox } from './policy-notice-box';
import {
  LOADING_POLICY,
  PAGE_LOAD_FAILED,
  PAGE_SAVE_FAILED,
  PAGE_SENSITIVE_HINT,
  counterPercent,
  counterText,
  isOwnPolicy,
  maintenanceChanged,
  pageNotice,
  pageSaveLabel,
  pageSubtitle,
} from './policy-rules';
import { PolicySwitches } from './policy-switches';
import { FailureLine } from '../../core/views/failure-line';
import { machineEntryLabel, type ScopeMachine } from './scope-entries';
import { ScopeSelector } from './scope-selector';
import { usePolicyEditor } from './use-policy-editor';
import './monitoring.css';

export const PAGE_HEADING = 'Monitoring Policies';

export interface PoliciesViewProps {
  client: RequestClient;
  /** The whole fleet, for the scope selector. */
  machines: readonly ScopeMachine[];
  /** After a save that turned maintenance mode on or off. */
  onMaintenanceChanged(): void;
  /** The organisation-wide card fed with the switches as edited (whole-fleet scope only). */
  renderFilterCard?: (edited: PolicyToggles) => ReactNode;
  /** The cards below the switches (time limits). */
  children?: ReactNode;
}

export function PoliciesView({
  client,
  machines,
  onMaintenanceChanged,
  renderFilterCard,
  children,
}: PoliciesViewProps) {
  const [machineId, setMachineId] = useState<string | null>(null);
  const source = useMemo(
    () => ({
      scope: machineId ?? '',
      load: (signal: AbortSignal) =>
        machineId === null ? fetchGlobalPolicy(client, signal) : fetchMachinePolicy(client, machineId, signal),
      save: (toggles: PolicyToggles, loaded: PolicyRecord) =>
        machineId === null
          ? saveGlobalPolicy(client, toggles)
          : saveMachinePolicy(client, machineId, toggles, loaded.version),
      loadFallback: PAGE_LOAD_FAILED,
      saveFallback: PAGE_SAVE_FAILED,
      onSaved: (saved: PolicyRecord, before: PolicyRecord) => {
        if (maintenanceChanged(before, saved)) onMaintenanceChanged();
      },
    }),
    [machineId, client, onMaintenanceChanged],
  );
  const editor = usePolicyEditor(source);

  const machine = machineId === null ? null : machines.find((m) => m.id === machineId);
  const machineLabel = machineId === null ? null : machine ? machineEntryLabel(machine) : '';
  const own = machineId !== null && editor.record !== null && isOwnPolicy(editor.record, machineId);

  return (
    <div className="vt-mon-page">
      <header className="vt-mon-head">
        <div className="vt-mon-head__words">
          <h2 className="vt-mon-head__title">{PAGE_HEADING}</h2>
          <p className="vt-mon-head__subtitle">{pageSubtitle(machineLabel, editor.record, formatInstant)}</p>
        </div>
        <ScopeSelector machines={machines} value={machineId} onChange={setMachineId} />
      </header>

      {editor.loading && <LoadingIndicator text={LOADING_POLICY} />}
      <FailureLine text={editor.loadError} />
      {editor.record !== null && editor.edited !== null && (
        <section className="vt-mon-card" aria-label={PAGE_HEADING}>
          {machineId !== null && <PolicyNoticeBox notice={pageNotice(own)} own={own} />}
          {editor.edited.maintenanceMode && <MaintenanceBanner />}
          <div className="vt-mon-summary">
            <div className="vt-mon-counter">
              <span className="vt-mon-counter__text">{counterText(editor.edited)}</span>
              <span className="vt-mon-counter__bar" aria-hidden="true">
                <span className="vt-mon-counter__fill" style={{ width: `${counterPercent(editor.edited)}%` }} />
              </span>
            </div>
            <PolicyActions editor={editor} saveLabel={pageSaveLabel(editor.saving, machineId !== null, own)} />
          </div>
          <FailureLine text={editor.saveError} />
          <PolicySwitches
            toggles={editor.edited}
            disabled={editor.saving}
            sensitiveHint={PAGE_SENSITIVE_HINT}
            onFlip={editor.flip}
          />
        </section>
      )}
      {editor.confirming && <MaintenanceConfirmDialog onConfirm={editor.confirmSave} onDecline={editor.declineSave} />}
      {machineId === null && editor.edited !== null && renderFilterCard?.(editor.edited)}
      {children}
    </div>
  );
}
