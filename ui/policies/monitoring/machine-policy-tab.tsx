// The `policy` tab of a machine's details drawer: that machine's effective
// policy, edited as its own. Only the managing roles may change it.
import { useMemo } from 'react';
import { LoadingIndicator } from '../../core/views/loading-indicator';
import type { RequestClient } from '../../core/request/service-call';
import { MACHINE_LOAD_FAILED, fetchMachinePolicy, saveMachinePolicy, type PolicyRecord } from './api';
import { MaintenanceBanner } from './maintenance-banner';
import { MaintenanceConfirmDialog } from './maintenance-confirm-dialog';
import { PolicyActions } from './policy-actions';
import { PolicyNoticeBox } from './policy-notice-box';
import {
  LOADING_POLICY,
  READ_ONLY_LINE,
  TAB_LOAD_FAILED_TITLE,
  TAB_SAVE_FAILED,
  TAB_SENSITIVE_HINT,
  isOwnPolicy,
  maintenanceChanged,
  tabNotice,
  tabSaveLabel,
} from './policy-rules';
import { PolicySwitches } from './policy-switches';
import { FailureLine } from '../../core/views/failure-line';
import { usePolicyEditor } from './use-policy-editor';
import './monitoring.css';

export interface MachinePolicyTabProps {
  machineId: string;
  /** SuperAdministrator or Administrator: may change what the tab shows. */
  canManage: boolean;
  client: RequestClient;
  /** After a save that turned maintenance mode on or off. */
  onMaintenanceChanged?(): void;
}

export function MachinePolicyTab({ machineId, canManage, client, onMaintenanceChanged }: MachinePolicyTabProps) {
  const source = useMemo(
    () => ({
      scope: machineId,
      load: (signal: AbortSignal) => fetchMachinePolicy(client, machineId, signal),
      save: (toggles: PolicyRecord['toggles'], loaded: PolicyRecord) =>
        saveMachinePolicy(client, machineId, toggles, loaded.version),
      loadFallback: MACHINE_LOAD_FAILED,
      saveFallback: TAB_SAVE_FAILED,
      onSaved: (saved: PolicyRecord, before: PolicyRecord) => {
        if (maintenanceChanged(before, saved)) onMaintenanceChanged?.();
      },
    }),
    [machineId, client, onMaintenanceChanged],
  );
  const editor = usePolicyEditor(source);

  if (editor.loading) {
    return (
      <div className="vt-mon-tab">
        <LoadingIndicator text={LOADING_POLICY} />
      </div>
    );
  }
  if (editor.record === null || editor.edited === null) {
    return (
      <div className="vt-mon-tab">
        <div className="vt-mon-failed" role="alert">
          <p className="vt-mon-failed__title">{TAB_LOAD_FAILED_TITLE}</p>
          <p className="vt-mon-failed__text">{editor.loadError ?? MACHINE_LOAD_FAILED}</p>
        </div>
      </div>
    );
  }
  const own = isOwnPolicy(editor.record, machineId);
  return (
    <div className="vt-mon-tab">
      <PolicyNoticeBox notice={tabNotice(own)} own={own} />
      {editor.edited.maintenanceMode && <MaintenanceBanner compact />}
      {canManage ? (
        <PolicyActions editor={editor} saveLabel={tabSaveLabel(editor.saving, own)} />
      ) : (
        <p className="vt-mon-read-only">{READ_ONLY_LINE}</p>
      )}
      <FailureLine text={editor.saveError} />
      <PolicySwitches
        toggles={editor.edited}
        disabled={!canManage || editor.saving}
        sensitiveHint={TAB_SENSITIVE_HINT}
        onFlip={editor.flip}
      />
      {editor.confirming && <MaintenanceConfirmDialog onConfirm={editor.confirmSave} onDecline={editor.declineSave} />}
    </div>
  );
}
