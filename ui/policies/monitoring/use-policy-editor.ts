// The state both policy editors share: the loaded record, the edited switches,
// the maintenance safeguard and saving. A new `scope` discards the edits and
// loads afresh; answers for an earlier scope are dropped.
import { useCallback, useEffect, useRef, useState } from 'react';
import { errorMessage } from '../../core/api-error';
import type { PolicyRecord } from './api';
import type { PolicyKey, PolicyToggles } from './capabilities';
import { hasChanges, maintenanceUnsafe } from './policy-rules';

export interface PolicyEditorSource {
  /** Names what is edited; a new one starts over. */
  scope: string;
  load(signal: AbortSignal): Promise<PolicyRecord>;
  /** Saves the edited switches; `loaded` is the record they were edited from. */
  save(toggles: PolicyToggles, loaded: PolicyRecord): Promise<PolicyRecord>;
  loadFallback: string;
  saveFallback: string;
  /** After a successful save, with its answer. */
  onSaved?(saved: PolicyRecord, before: PolicyRecord): void;
}

export interface PolicyEditor {
  record: PolicyRecord | null;
  edited: PolicyToggles | null;
  loading: boolean;
  loadError: string | null;
  saving: boolean;
  saveError: string | null;
  saved: boolean;
  changed: boolean;
  /** The maintenance question is open. */
  confirming: boolean;
  flip(key: PolicyKey): void;
  reset(): void;
  /** Saves, asking first when the edited switches are maintenance-unsafe. */
  requestSave(): void;
  confirmSave(): void;
  declineSave(): void;
}

export function usePolicyEditor(source: PolicyEditorSource): PolicyEditor {
  const [record, setRecord] = useState<PolicyRecord | null>(null);
  const [edited, setEdited] = useState<PolicyToggles | null>(null);
  const [loading, setLoading] = useState(true);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const [saveError, setSaveError] = useState<string | null>(null);
  const [saved, setSaved] = useState(false);
  const [confirming, setConfirming] = useState(false);
  const latest = useRef(source);
  latest.current = source;
  // The scope whose answers are still wanted.
  const current = useRef(source.scope);

  useEffect(() => {
    current.current = source.scope;
    const controller = new AbortController();
    setRecord(null);
    setEdited(null);
    setLoading(true);
    setLoadError(null);
    setSaveError(null);
    setSaved(false);
    setSaving(false);
    setConfirming(false);
    latest.current.load(controller.signal).then(
      (answer) => {
        if (controller.signal.aborted) return;
        setRecord(answer);
        setEdited(answer.toggles);
        setLoading(false);
      },
      (failure: unknown) => {
        if (controller.signal.aborted) return;
        setLoadError(errorMessage(failure, latest.current.loadFallback));
        setLoading(false);
      },
    );
    return () => controller.abort();
  }, [source.scope]);

  const save = useCallback(async () => {
    if (record === null || edited === null) return;
    const scope = current.current;
    setSaving(true);
    setSaveError(null);
    try {
      const answer = await latest.current.save(edited, record);
      if (current.current !== scope) return;
      setRecord(answer);
      setEdited(answer.toggles);
      setSaved(true);
      latest.current.onSaved?.(answer, record);
    } catch (failure) {
      if (current.current !== scope) return;
      setSaveError(errorMessage(failure, latest.current.saveFallback));
    } finally {
      if (current.current === scope) setSaving(false);
    }
  }, [record, edited]);

  const changed = record !== null && edited !== null && hasChanges(record.toggles, edited);

  return {
    record,
    edited,
    loading,
    loadError,
    saving,
    saveError,
    saved,
    changed,
    confirming,
    flip(key) {
      if (saving) return;
      setEdited((toggles) => (toggles === null ? toggles : { ...toggles, [key]: !toggles[key] }));
      setSaved(false);
    },
    reset() {
      if (record !== null) setEdited(record.toggles);
    },
    requestSave() {
      if (!changed || saving || edited === null) return;
      if (maintenanceUnsafe(edited)) setConfirming(true);
      else void save();
    },
    confirmSave() {
      setConfirming(false);
      void save();
    },
    declineSave() {
      setConfirming(false);
    },
  };
}
