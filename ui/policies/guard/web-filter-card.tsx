// The organisation-wide "Website & GitHub filter" card of the Policies page. It is
// given the page's switches as edited, so its notes follow unsaved flips too.
import { useCallback, useEffect, useMemo, useState } from 'react';
import type { RequestClient } from '../../core/request/service-call';
import { LoadingIndicator } from '../../core/views/loading-indicator';
import {
  clearGlobalToken,
  fetchGlobalFilter,
  fetchGuardStatuses,
  saveGlobalFilter,
  setGlobalToken,
  type EnforcementMode,
  type ListKey,
  type WebFilterPolicy,
} from './api';
import { checkDomainEntries } from './domain-entry-check';
import { DomainFindings } from './domain-findings';
import {
  cardChanged,
  DESKTOP_EMAIL_APPS,
  missingSideSurfaces,
  splitLines,
  textsOf,
  withBuiltIns,
  type ListTexts,
} from './filter-lists';
import { guardSummary, type GuardStatus } from './guard-summary';
import { OrgTokenPanel } from './org-token-panel';
import { SideSurfaceNote } from './side-surface-note';
import './guard.css';

export interface GuardSwitches {
  urlFiltering: boolean;
  gitHubAccountRestriction: boolean;
  deviceLockdown: boolean;
}

interface WebFilterCardProps {
  client: RequestClient;
  switches: GuardSwitches;
  superAdministrator: boolean;
}

const errorText = (e: unknown, fallback: string) => (e instanceof Error && e.message ? e.message : fallback);

function ListField(props: {
  id: ListKey;
  label: string;
  hint?: string;
  value: string;
  disabled: boolean;
  onChange: (value: string) => void;
  children?: React.ReactNode;
}) {
  const fieldId = `vt-guard-${props.id}`;
  return (
    <div className="vt-guard-field">
      <label htmlFor={fieldId}>{props.label}</label>
      {props.hint && <p className="vt-guard-hint">{props.hint}</p>}
      <textarea
        id={fieldId}
        className="vt-input"
        rows={4}
        value={props.value}
        disabled={props.disabled}
        onChange={(e) => props.onChange(e.target.value)}
      />
      {props.children}
    </div>
  );
}

export function WebFilterCard({ client, switches, superAdministrator }: WebFilterCardProps) {
  const [saved, setSaved] = useState<WebFilterPolicy | null>(null);
  const [texts, setTexts] = useState<ListTexts | null>(null);
  const [mode, setMode] = useState<EnforcementMode>('Audit');
  const [firmware, setFirmware] = useState(false);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [saveError, setSaveError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const [justSaved, setJustSaved] = useState(false);
  const [statuses, setStatuses] = useState<GuardStatus[] | null | undefined>(undefined);

  const adopt = useCallback((policy: WebFilterPolicy) => {
    setSaved(policy);
    setTexts(textsOf(policy));
    setMode(policy.enforcementMode);
    setFirmware(policy.lockdownDisableFirmwareBoot);
  }, []);

  const loadStatuses = useCallback(() => {
    fetchGuardStatuses(client).then(setStatuses, () => setStatuses(null));
  }, [client]);

  useEffect(() => {
    const abort = new AbortController();
    fetchGlobalFilter(client, abort.signal).then(adopt, (e: unknown) => {
      if (!abort.signal.aborted) setLoadError(errorText(e, 'Failed to load the website filter.'));
    });
    loadStatuses();
    return () => abort.abort();
  }, [client, adopt, loadStatuses]);

  const blocked = useMemo(() => splitLines(texts?.blockedDomains ?? ''), [texts?.blockedDomains]);
  const allowed = useMemo(() => splitLines(texts?.allowedDomains ?? ''), [texts?.allowedDomains]);
  const blockedCheck = useMemo(() => checkDomainEntries(blocked), [blocked]);
  const allowedCheck = useMemo(() => checkDomainEntries(allowed), [allowed]);

  if (saved === null || texts === null)
    return (
      <section className="vt-mon-card vt-guard-card" aria-label="Website & GitHub filter">
        <h3 className="vt-guard-title">Website &amp; GitHub filter</h3>
        {loadError === null ? (
          <LoadingIndicator text="Loading the current filter..." />
        ) : (
          <p className="vt-guard-strip" role="alert">
            {loadError}
          </p>
        )}
      </section>
    );

  const edit = (key: ListKey, value: string) => {
    setTexts({ ...texts, [key]: value });
    setJustSaved(false);
  };
  const changed = cardChanged(saved, texts, mode, firmware);
  const malformed = blockedCheck.malformed.length + allowedCheck.malformed.length > 0;
  const organizations = splitLines(texts.approvedGitHubOrganizations);
  const lockdownBlocks = splitLines(texts.lockdownBlockedApplications);
  const missing = missingSideSurfaces(blocked, allowed);
  const summary = statuses === undefined ? null : guardSummary(statuses);

  async function save() {
    if (texts === null) return;
    setSaving(true);
    setSaveError(null);
    try {
      const answer = await saveGlobalFilter(client, {
        blockedDomains: blocked,
        allowedDomains: allowed,
        approvedGitHubOrganizations: organizations,
        enforcementMode: mode,
        blockedApplications: splitLines(texts.blockedApplications),
        lockdownBlockedApplications: lockdownBlocks,
        lockdownAllowedApplications: splitLines(texts.lockdownAllowedApplications),
        lockdownDisableFirmwareBoot: firmware,
      });
      adopt(answer);
      setJustSaved(true);
      loadStatuses();
    } catch (e) {
      setSaveError(errorText(e, 'Failed to save the website filter.'));
    } finally {
      setSaving(false);
    }
  }

  function reset() {
    if (saved !== null) adopt(saved);
    setJustSaved(false);
  }

  return (
    <section className="vt-mon-card vt-guard-card" aria-label="Website & GitHub filter">
      <h3 className="vt-guard-title">Website &amp; GitHub filter</h3>
      <p className="vt-guard-hint">
        One entry per line. Enrolled machines pull this within a few minutes. Blocking a domain also blocks its
        subdomains, so an allowed entry is the only way to keep one reachable underneath a broader block.
      </p>
      {summary && (
        <div
          className={
            summary.attention ? 'vt-guard-summary vt-guard-summary--attention' : 'vt-guard-summary vt-guard-summary--ok'
          }
        >
          <p className="vt-guard-summary__headline">{summary.headline}</p>
          {summary.notes.map((n) => (
            <p key={n}>{n}</p>
          ))}
        </div>
      )}
      {!switches.urlFiltering && blocked.length > 0 && (
        <p className="vt-guard-note">
          URL / website filtering is switched off above, so none of these blocks are in force. The guard clears its
          rules when the toggle is off rather than leaving the last set behind.
        </p>
      )}
      {!switches.gitHubAccountRestriction && organizations.length > 0 && (
        <p className="vt-guard-note">
          GitHub account restriction is switched off above, so approved organizations are not being checked on any
          machine.
        </p>
      )}
      {!switches.deviceLockdown && (lockdownBlocks.length > 0 || firmware) && (
        <p className="vt-guard-note">
          Device lockdown is switched off above, so these blocks are not enforced on any machine. Turn the Device
          lockdown toggle on to apply them.
        </p>
      )}
      <ListField
        id="blockedDomains"
        label="Blocked websites"
        value={texts.blockedDomains}
        disabled={saving}
        onChange={(v) => edit('blockedDomains', v)}
      >
        <DomainFindings check={blockedCheck} />
      </ListField>
      <ListField
        id="allowedDomains"
        label="Allowed exceptions"
        value={texts.allowedDomains}
        disabled={saving}
        onChange={(v) => edit('allowedDomains', v)}
      >
        <DomainFindings check={allowedCheck} />
      </ListField>
      <ListField
        id="approvedGitHubOrganizations"
        label="Approved GitHub organizations"
        hint="Only for guards older than 1.1.50. From 1.1.50 each computer allows only the GitHub accounts approved for it, set per employee under “GitHub Guard & controls”."
        value={texts.approvedGitHubOrganizations}
        disabled={saving}
        onChange={(v) => edit('approvedGitHubOrganizations', v)}
      />
      {superAdministrator && (
        <OrgTokenPanel
          policy={saved}
          editable
          save={(token) => setGlobalToken(client, token)}
          clear={() => clearGlobalToken(client)}
          onPolicy={(p) => setSaved(p)}
        />
      )}
      <div className="vt-guard-field" role="group" aria-label="Enforcement">
        <span className="vt-guard-label">Enforcement</span>
        <div className="vt-guard-modes">
          {(['Audit', 'Enforce'] as const).map((m) => (
            <button
              key={m}
              type="button"
              className="vt-button"
              aria-pressed={mode === m}
              disabled={saving}
              onClick={() => {
                setMode(m);
                setJustSaved(false);
              }}
            >
              {m}
            </button>
          ))}
        </div>
        <p className="vt-guard-hint">
          {mode === 'Audit'
            ? 'Records what would have been blocked, blocks nothing.'
            : 'Unapproved GitHub accounts are actually blocked.'}
        </p>
      </div>
      {mode === 'Enforce' && switches.gitHubAccountRestriction && missing.length > 0 && (
        <SideSurfaceNote
          missing={missing}
          onBlock={() => edit('blockedDomains', [...blocked, ...missing].join('\n'))}
        />
      )}
      {mode === 'Enforce' && organizations.length === 0 && (
        <p className="vt-guard-bad">
          On guards older than 1.1.50, Enforce with no approved organizations would block every GitHub account on every
          enrolled machine, including yours. Those guards refuse this and stay in Audit, so add an organization to make
          Enforce take effect there. Guards from 1.1.50 ignore organizations and allow only each computer's approved
          GitHub accounts.
        </p>
      )}
      <h4 className="vt-guard-section">Applications &amp; device lockdown</h4>
      <ListField
        id="blockedApplications"
        label="Reported applications"
        hint="Report-only. The guard flags these when it sees them running; it does not block them."
        value={texts.blockedApplications}
        disabled={saving}
        onChange={(v) => edit('blockedApplications', v)}
      />
      <ListField
        id="lockdownBlockedApplications"
        label="Blocked applications (lockdown)"
        hint="Blocked from launching, and closed within seconds if running, when Device lockdown is on. Developer and remote-access tools are always allowed and cannot be blocked here."
        value={texts.lockdownBlockedApplications}
        disabled={saving}
        onChange={(v) => edit('lockdownBlockedApplications', v)}
      >
        <button
          type="button"
          className="vt-button vt-guard-add"
          title={'Adds: ' + DESKTOP_EMAIL_APPS.join(', ')}
          disabled={saving}
          onClick={() =>
            edit('lockdownBlockedApplications', withBuiltIns(lockdownBlocks, DESKTOP_EMAIL_APPS).join('\n'))
          }
        >
          + Desktop email apps
        </button>
      </ListField>
      <ListField
        id="lockdownAllowedApplications"
        label="Extra allowed applications"
        hint="Adds to the built-in allowlist. Use for your own tools that must keep running."
        value={texts.lockdownAllowedApplications}
        disabled={saving}
        onChange={(v) => edit('lockdownAllowedApplications', v)}
      />
      <label className="vt-guard-check">
        <input
          type="checkbox"
          checked={firmware}
          disabled={saving}
          onChange={(e) => {
            setFirmware(e.target.checked);
            setJustSaved(false);
          }}
        />
        Block the Windows tools that reach firmware, boot and recovery settings
      </label>
      <p className="vt-guard-hint">
        Blocks bcdedit, bcdboot, bootsect, bootim, reagentc and systemreset. It cannot stop someone rebooting and
        entering the BIOS by keypress — only a BIOS supervisor password, set on the machine itself, does that.
      </p>
      {saveError !== null && (
        <p className="vt-guard-strip" role="alert">
          {saveError}
        </p>
      )}
      <div className="vt-guard-actions">
        <button
          type="button"
          className="vt-button vt-button--primary"
          disabled={!changed || malformed || saving}
          onClick={() => void save()}
        >
          {saving ? 'Saving...' : 'Save filter'}
        </button>
        <button type="button" className="vt-button" disabled={!changed || saving} onClick={reset}>
          Reset
        </button>
        {justSaved && (
          <span className="vt-guard-ok" role="status">
            Saved. Machines pick it up within a few minutes.
          </span>
        )}
      </div>
    </section>
  );
}
