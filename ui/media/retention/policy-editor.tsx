// One kind's retention policy: the switch, the period (a preset or a custom
// number of hours or days), what the cleanup does, and saving, which asks first
// when the service answers that saved files would go at once.
import { useEffect, useId, useState } from 'react';
import { apiClient } from '../../core/api-client';
import { errorMessage } from '../../core/api-error';
import { formatBytes } from '../../core/format/bytes';
import { formatCount } from '../../core/format/numbers';
import { InlineNotice } from '../../core/views/inline-notice';
import type { PageNotice } from '../save-panel/panel-state';
import { saveRetentionPolicy, type Client, type PolicyImpact, type RetentionKind, type RetentionOverview } from './api';
import {
  CUSTOM_LABEL,
  PERIOD_PRESETS,
  canSavePolicy,
  draftHours,
  draftOf,
  kindTitle,
  lastRunOfKind,
  periodText,
  policyInformation,
  policyOfKind,
  savedNotice,
  storageOfKind,
  storedLine,
  type PeriodUnit,
  type PolicyDraft,
} from './retention-rules';
import './retention.css';

export const SAVE_POLICY_FAILED = 'Failed to save.';

interface Props {
  kind: RetentionKind;
  overview: RetentionOverview;
  canManage: boolean;
  /** After a save: the overview is loaded again. */
  onSaved(): void;
  client?: Client;
}

interface AskedImpact extends PolicyImpact {
  hours: number;
}

export function PolicyEditor({ kind, overview, canManage, onSaved, client = apiClient }: Props) {
  const id = useId();
  const policy = policyOfKind(overview, kind);
  const [draft, setDraft] = useState<PolicyDraft>(() => draftOf(policy));
  const [saving, setSaving] = useState(false);
  const [impact, setImpact] = useState<AskedImpact | null>(null);
  const [notice, setNotice] = useState<PageNotice | null>(null);

  // A policy that changed on the service starts the editor afresh.
  useEffect(() => {
    setDraft(draftOf(policy));
    setImpact(null);
  }, [policy.enabled, policy.hours, policy.updatedUtc]);

  const change = (next: Partial<PolicyDraft>) => {
    setDraft((current) => ({ ...current, ...next }));
    setImpact(null);
  };

  const save = async (confirmImmediateDeletion: boolean) => {
    const hours = draftHours(draft);
    if (hours === null || saving) return;
    setSaving(true);
    setNotice(null);
    try {
      const asked = await saveRetentionPolicy(
        kind,
        { enabled: draft.enabled, hours, confirmImmediateDeletion },
        client,
      );
      if (asked !== null) {
        setImpact({ ...asked, hours });
        return;
      }
      setImpact(null);
      setNotice({ tone: 'success', text: savedNotice(kind, draft.enabled, hours) });
      onSaved();
    } catch (failure) {
      setNotice({ tone: 'error', text: errorMessage(failure, SAVE_POLICY_FAILED) });
    } finally {
      setSaving(false);
    }
  };

  const locked = !canManage || saving;
  const title = kindTitle(kind);
  return (
    <section className="vt-policy" aria-label={`${kind} retention`}>
      <header className="vt-policy__head">
        <h3 className="vt-policy__title">{title}</h3>
        <span className="vt-policy__stored">{storedLine(storageOfKind(overview, kind))}</span>
      </header>
      <div className="vt-policy__row">
        <span className="vt-policy__label">Auto delete</span>
        <button
          type="button"
          role="switch"
          className="vt-policy__switch"
          aria-checked={draft.enabled}
          aria-label={`Auto delete ${kind}`}
          disabled={locked}
          onClick={() => change({ enabled: !draft.enabled })}
        >
          <span className="vt-policy__knob" aria-hidden="true" />
        </button>
        <span className="vt-policy__state">{draft.enabled ? 'On' : 'Off'}</span>
      </div>
      <div className={`vt-policy__row${draft.enabled ? '' : ' vt-policy__row--dimmed'}`}>
        <label className="vt-policy__label" htmlFor={`${id}-period`}>
          Delete {kind} after
        </label>
        <select
          id={`${id}-period`}
          className="vt-input vt-policy__select"
          aria-label={`${kind} retention period`}
          value={String(draft.choice)}
          disabled={locked}
          onChange={(event) =>
            change({ choice: event.target.value === 'custom' ? 'custom' : Number(event.target.value) })
          }
        >
          {PERIOD_PRESETS.map((preset) => (
            <option key={preset.hours} value={String(preset.hours)}>
              {preset.label}
            </option>
          ))}
          <option value="custom">{CUSTOM_LABEL}</option>
        </select>
        {draft.choice === 'custom' && (
          <>
            <input
              type="number"
              className="vt-input vt-policy__number"
              aria-label="Custom period"
              min={1}
              step={1}
              value={draft.customNumber}
              disabled={locked}
              onChange={(event) => change({ customNumber: event.target.value })}
            />
            <select
              className="vt-input vt-policy__select"
              aria-label="Custom unit"
              value={draft.customUnit}
              disabled={locked}
              onChange={(event) => change({ customUnit: event.target.value as PeriodUnit })}
            >
              <option value="hours">hours</option>
              <option value="days">days</option>
            </select>
          </>
        )}
      </div>
      <p className="vt-policy__info">
        {policyInformation(policy, lastRunOfKind(overview, kind), overview.sweepIntervalMinutes)}
      </p>
      {impact !== null && (
        <div className="vt-policy__confirm" role="alert">
          <p>
            <strong>
              {formatCount(impact.eligibleCount)} {kind}
            </strong>
            {` (${impact.bytesEstimated ? 'about ' : ''}${formatBytes(impact.eligibleBytes)}) are already older than ${periodText(impact.hours)}. They will be permanently deleted by the next cleanup, within ${overview.sweepIntervalMinutes} minutes of saving.`}
          </p>
          <div className="vt-policy__buttons">
            <button type="button" className="vt-button" disabled={locked} onClick={() => setImpact(null)}>
              Keep current policy
            </button>
            <button
              type="button"
              className="vt-button vt-button--danger"
              disabled={locked}
              onClick={() => void save(true)}
            >
              Save and delete {formatCount(impact.eligibleCount)}
            </button>
          </div>
        </div>
      )}
      {notice !== null && <InlineNotice tone={notice.tone} text={notice.text} onDismiss={() => setNotice(null)} />}
      {canManage && impact === null && (
        <div className="vt-policy__buttons">
          <button
            type="button"
            className="vt-button vt-button--primary"
            disabled={saving || !canSavePolicy(draft, policy)}
            onClick={() => void save(false)}
          >
            Save policy
          </button>
        </div>
      )}
    </section>
  );
}
