// "GitHub Guard & controls" for one machine: its switches (the machine's monitoring
// policy) and its own website filter, saved as two writes, plus the approved accounts
// and the org token that save themselves. Lent to the employee drawer as well.
import { useEffect, useMemo, useState } from 'react';
import type { RequestClient } from '../../core/request/service-call';
import { LoadingIndicator } from '../../core/views/loading-indicator';
import { fetchMachinePolicy, saveMachinePolicy, type PolicyRecord } from '../monitoring/api';
import type { Capability, PolicyKey } from '../monitoring/capabilities';
import { MaintenanceBanner } from '../monitoring/maintenance-banner';
import { MaintenanceConfirmDialog } from '../monitoring/maintenance-confirm-dialog';
import { maintenanceUnsafe } from '../monitoring/policy-rules';
import { SwitchRow } from '../monitoring/policy-switches';
import {
  clearMachineToken,
  fetchMachineFilter,
  LIST_KEYS,
  saveMachineFilter,
  setMachineToken,
  type FilterFields,
  type ListKey,
  type WebFilterPolicy,
} from './api';
import { ApprovedAccountsPanel } from './approved-accounts-panel';
import { checkDomainEntries } from './domain-entry-check';
import { DomainFindings } from './domain-findings';
import { DESKTOP_EMAIL_APPS, missingSideSurfaces, withBuiltIns } from './filter-lists';
import { OrgTokenPanel } from './org-token-panel';
import { SideSurfaceNote } from './side-surface-note';
import {
  filterFieldsChanged,
  splitEntries,
  switchesChanged,
  twoWriteOutcome,
  type GuardSwitchKey,
} from './guard-panel-rules';
import './guard.css';

export interface GuardPanelProps {
  client: RequestClient;
  machineId: string;
  /** Holds ManageGitHubGuard. */
  editable: boolean;
}

const SWITCHES: readonly (Capability & { key: GuardSwitchKey })[] = [
  {
    key: 'gitHubAccountRestriction',
    label: 'GitHub account restriction',
    description: 'Allow only the approved GitHub accounts below; every other GitHub account is blocked.',
    sensitive: false,
  },
  {
    key: 'urlFiltering',
    label: 'Website filtering',
    description: 'Apply the blocked / allowed website lists below.',
    sensitive: false,
  },
  {
    key: 'blockedApplicationReporting',
    label: 'Unauthorized app reporting',
    description: 'Report the personal apps listed below when seen running.',
    sensitive: false,
  },
  {
    key: 'deviceLockdown',
    label: 'Device lockdown',
    description: 'Enforce the lockdown app lists and boot restrictions below.',
    sensitive: true,
  },
];
const LOCKDOWN_HINT = 'Sensitive capability — it stops programs on the employee’s machine.';

const errorText = (e: unknown, fallback: string) => (e instanceof Error && e.message ? e.message : fallback);
const entryCount = (n: number) => (n === 1 ? '1 entry' : `${n} entries`);

export function GuardPanel({ client, machineId, editable }: GuardPanelProps) {
  const [policy, setPolicy] = useState<PolicyRecord | null>(null);
  const [filter, setFilter] = useState<WebFilterPolicy | null>(null);
  const [toggles, setToggles] = useState<Record<PolicyKey, boolean> | null>(null);
  const [lists, setLists] = useState<Record<ListKey, string> | null>(null);
  const [mode, setMode] = useState<'Audit' | 'Enforce'>('Audit');
  const [firmware, setFirmware] = useState(false);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const [outcome, setOutcome] = useState<{ text: string; bad: boolean } | null>(null);
  const [confirming, setConfirming] = useState(false);
  const [attempt, setAttempt] = useState(0);

  const adoptFilter = (f: WebFilterPolicy) => {
    setFilter(f);
    const texts = {} as Record<ListKey, string>;
    for (const key of LIST_KEYS) texts[key] = f[key].join('\n');
    setLists(texts);
    setMode(f.enforcementMode);
    setFirmware(f.lockdownDisableFirmwareBoot);
  };
  const adoptPolicy = (p: PolicyRecord) => {
    setPolicy(p);
    setToggles({ ...p.toggles });
  };

  useEffect(() => {
    const abort = new AbortController();
    Promise.all([
      fetchMachinePolicy(client, machineId, abort.signal),
      fetchMachineFilter(client, machineId, abort.signal),
    ]).then(
      ([p, f]) => {
        adoptPolicy(p);
        adoptFilter(f);
      },
      (e: unknown) => {
        if (!abort.signal.aborted) setLoadError(errorText(e, "Failed to load this machine's guard policy."));
      },
    );
    return () => abort.abort();
  }, [client, machineId, attempt]);

  const edited = useMemo(() => {
    if (lists === null) return null;
    const out = {} as Record<ListKey, string[]>;
    for (const key of LIST_KEYS) out[key] = splitEntries(lists[key]);
    return out;
  }, [lists]);
  const blockedCheck = useMemo(() => checkDomainEntries(edited?.blockedDomains ?? []), [edited]);
  const allowedCheck = useMemo(() => checkDomainEntries(edited?.allowedDomains ?? []), [edited]);

  if (policy === null || filter === null || toggles === null || lists === null || edited === null)
    return loadError === null ? (
      <LoadingIndicator text="Loading guard policy…" />
    ) : (
      <div className="vt-guard-panel">
        <div role="alert">
          <strong>Could not load the guard policy</strong>
          <p>{loadError}</p>
        </div>
        <button
          type="button"
          className="vt-button vt-guard-add"
          onClick={() => {
            setLoadError(null);
            setAttempt(attempt + 1);
          }}
        >
          Reload
        </button>
      </div>
    );

  const fields: FilterFields = { ...edited, enforcementMode: mode, lockdownDisableFirmwareBoot: firmware };
  const togglesDirty = switchesChanged(policy.toggles, toggles);
  const filterDirty = filterFieldsChanged(filter, fields);
  const malformed = blockedCheck.malformed.length + allowedCheck.malformed.length > 0;
  const own = policy.virtualMachineId === machineId;
  const disabled = !editable || saving;
  const missing = missingSideSurfaces(edited.blockedDomains, edited.allowedDomains);

  const editList = (key: ListKey, value: string) => {
    setLists({ ...lists, [key]: value });
    setOutcome(null);
  };

  function requestSave() {
    if (togglesDirty && toggles !== null && maintenanceUnsafe(toggles)) setConfirming(true);
    else void save();
  }

  async function save() {
    if (policy === null || filter === null || toggles === null) return;
    setSaving(true);
    setOutcome(null);
    let switchesSaved = false;
    try {
      if (togglesDirty) {
        adoptPolicy(await saveMachinePolicy(client, machineId, toggles, policy.version));
        switchesSaved = true;
      }
      if (filterDirty) adoptFilter(await saveMachineFilter(client, machineId, fields, filter.version ?? 0));
      setOutcome({ text: 'Saved', bad: false });
    } catch (e) {
      setOutcome({ text: twoWriteOutcome(switchesSaved, errorText(e, 'Failed to save the guard policy.')), bad: true });
    } finally {
      setSaving(false);
    }
  }

  const listField = (key: ListKey, label: string, hint?: string, extra?: React.ReactNode) => (
    <div className="vt-guard-field">
      <label htmlFor={`vt-guard-vm-${key}`}>
        {label} <span className="vt-guard-token__state">{entryCount(edited[key].length)}</span>
      </label>
      {hint && <p className="vt-guard-hint">{hint}</p>}
      <textarea
        id={`vt-guard-vm-${key}`}
        className="vt-input"
        rows={3}
        value={lists[key]}
        disabled={disabled}
        onChange={(e) => editList(key, e.target.value)}
      />
      {extra}
    </div>
  );

  return (
    <div className="vt-guard-panel" role="region" aria-label="GitHub Guard & controls">
      <h3 className="vt-guard-title">
        GitHub Guard &amp; controls <span className="vt-guard-token__state">· applies to this employee's machine</span>
      </h3>
      {!editable && <p className="vt-guard-hint">You have read-only access to this machine's guard policy.</p>}
      <p className="vt-guard-hint">
        This is a separate list from VarnelDNS's org-wide "GitHub Access Control" page — this panel is what the real
        Windows Guard service and Chrome extension read directly. Once the platform's agent-merge rollout is on for this
        machine, an org approved on either side reaches it.
      </p>
      <p className="vt-guard-note">
        {own
          ? 'This machine has its own policy. The switches under “What the guard enforces” apply to this machine only, overriding the global default on the Policies page.'
          : "This machine follows the global default. Changing a switch under “What the guard enforces” and saving pins all of this machine's monitoring capabilities as an override, detaching it from the global default. The website and lockdown lists below are always per-machine."}
      </p>
      {policy.toggles.maintenanceMode && <MaintenanceBanner />}
      <div className="vt-guard-field" role="group" aria-label="Enforcement mode">
        <span className="vt-guard-label">Enforcement mode</span>
        <div className="vt-guard-modes">
          {(
            [
              ['Audit', 'Audit (observe only)'],
              ['Enforce', 'Enforce (block)'],
            ] as const
          ).map(([m, label]) => (
            <button
              key={m}
              type="button"
              className="vt-button"
              aria-pressed={mode === m}
              disabled={disabled}
              onClick={() => {
                setMode(m);
                setOutcome(null);
              }}
            >
              {label}
            </button>
          ))}
        </div>
        <p className="vt-guard-hint">
          Audit records violations without blocking; Enforce actively blocks. New installs start in Audit.
        </p>
      </div>
      <h4 className="vt-guard-section">What the guard enforces</h4>
      <ul className="vt-mon-group__rows">
        {SWITCHES.map((capability) => (
          <SwitchRow
            key={capability.key}
            capability={capability}
            on={toggles[capability.key]}
            disabled={disabled}
            sensitiveHint={LOCKDOWN_HINT}
            onFlip={(key) => {
              setToggles({ ...toggles, [key]: !toggles[key] });
              setOutcome(null);
            }}
          />
        ))}
      </ul>
      <h4 className="vt-guard-section">GitHub accounts</h4>
      <ApprovedAccountsPanel
        client={client}
        machineId={machineId}
        editable={editable}
        restrictionOn={policy.toggles.gitHubAccountRestriction}
        mode={filter.enforcementMode}
      />
      <details>
        <summary>Organization membership (only for guards older than 1.1.50)</summary>
        {listField(
          'approvedGitHubOrganizations',
          'Approved GitHub organizations',
          'One per line. Used only by guards older than 1.1.50, which approve members of these organizations.',
        )}
        <OrgTokenPanel
          policy={filter}
          editable={editable}
          save={(token) => setMachineToken(client, machineId, token)}
          clear={() => clearMachineToken(client, machineId)}
          onPolicy={setFilter}
        />
      </details>
      <h4 className="vt-guard-section">Websites &amp; apps</h4>
      {listField(
        'blockedDomains',
        'Blocked websites',
        'Domains to block when website filtering is on.',
        <DomainFindings check={blockedCheck} />,
      )}
      {listField(
        'allowedDomains',
        'Allowed websites',
        'Always-allowed domains (exceptions to blocking).',
        <DomainFindings check={allowedCheck} />,
      )}
      {mode === 'Enforce' && toggles.gitHubAccountRestriction && missing.length > 0 && (
        <SideSurfaceNote
          missing={missing}
          disabled={disabled}
          onBlock={() => editList('blockedDomains', [...edited.blockedDomains, ...missing].join('\n'))}
        />
      )}
      {listField(
        'blockedApplications',
        'Reported apps',
        'Personal apps to report when seen (needs unauthorized-app reporting on).',
      )}
      <h4 className="vt-guard-section">Device lockdown</h4>
      <p className="vt-guard-hint">Applies only when the Device lockdown toggle above is on.</p>
      {listField(
        'lockdownBlockedApplications',
        'Lockdown — blocked apps',
        'Blocked from launching, and closed within seconds if running.',
        <button
          type="button"
          className="vt-button vt-guard-add"
          title={'Adds: ' + DESKTOP_EMAIL_APPS.join(', ')}
          disabled={disabled}
          onClick={() =>
            editList(
              'lockdownBlockedApplications',
              withBuiltIns(edited.lockdownBlockedApplications, DESKTOP_EMAIL_APPS).join('\n'),
            )
          }
        >
          + Desktop email apps
        </button>,
      )}
      {listField('lockdownAllowedApplications', 'Lockdown — allowed apps')}
      <label className="vt-guard-check">
        <input
          type="checkbox"
          role="switch"
          checked={firmware}
          disabled={disabled}
          onChange={(e) => {
            setFirmware(e.target.checked);
            setOutcome(null);
          }}
        />
        <span>
          Disable boot from external media
          <br />
          <span className="vt-guard-hint">Resist booting another OS from USB/DVD.</span>
        </span>
      </label>
      {editable && (
        <div className="vt-guard-actions">
          <button
            type="button"
            className="vt-button vt-button--primary"
            disabled={(!togglesDirty && !filterDirty) || malformed || saving}
            title={malformed ? 'Fix the highlighted website entries first' : undefined}
            onClick={requestSave}
          >
            {saving ? 'Saving…' : 'Save guard policy'}
          </button>
          <button
            type="button"
            className="vt-button"
            disabled={saving}
            onClick={() => {
              adoptPolicy(policy);
              adoptFilter(filter);
              setOutcome(null);
            }}
          >
            Reset
          </button>
          {outcome && (
            <span className={outcome.bad ? 'vt-guard-bad' : 'vt-guard-ok'} role={outcome.bad ? 'alert' : 'status'}>
              {outcome.text}
            </span>
          )}
        </div>
      )}
      {confirming && (
        <MaintenanceConfirmDialog
          onConfirm={() => {
            setConfirming(false);
            void save();
          }}
          onDecline={() => setConfirming(false)}
        />
      )}
    </div>
  );
}
