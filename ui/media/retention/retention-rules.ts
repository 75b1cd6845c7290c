// The rules of the retention views as plain functions: the period choices and
// the editor's draft, when a policy may be saved, and the texts the views show.
import { formatBytes } from '../../core/format/bytes';
import { formatHours } from '../../core/format/hours';
import { formatCount } from '../../core/format/numbers';
import { formatInstant } from '../../core/local-date-time';
import type { CleanupRun, RetentionKind, RetentionOverview, RetentionPolicy, StorageTally } from './api';

export const PERIOD_PRESETS: readonly { hours: number; label: string }[] = [
  { hours: 24, label: '24 hours' },
  { hours: 48, label: '48 hours' },
  { hours: 144, label: '6 days' },
  { hours: 168, label: '7 days' },
  { hours: 336, label: '14 days' },
  { hours: 720, label: '30 days' },
  { hours: 1440, label: '60 days' },
  { hours: 2160, label: '90 days' },
];
export const CUSTOM_LABEL = 'Custom…';
export const MAX_PERIOD_HOURS = 87_600;

export type PeriodUnit = 'hours' | 'days';
export type PeriodChoice = number | 'custom';

/** The editor's values, as the controls hold them. */
export interface PolicyDraft {
  enabled: boolean;
  choice: PeriodChoice;
  /** The custom number as typed. */
  customNumber: string;
  customUnit: PeriodUnit;
}

export function kindTitle(kind: RetentionKind): string {
  return kind === 'recordings' ? 'Recordings' : 'Screenshots';
}

export function policyOfKind(overview: RetentionOverview, kind: RetentionKind): RetentionPolicy {
  return kind === 'recordings' ? overview.recordings : overview.screenshots;
}

export function storageOfKind(overview: RetentionOverview, kind: RetentionKind): StorageTally {
  return kind === 'recordings' ? overview.recordingStorage : overview.screenshotStorage;
}

export function lastRunOfKind(overview: RetentionOverview, kind: RetentionKind): CleanupRun | null {
  return kind === 'recordings' ? overview.lastRecordingsRun : overview.lastScreenshotsRun;
}

/** The start values: a preset when one has the policy's hours, else the custom period in days when whole. */
export function draftOf(policy: RetentionPolicy): PolicyDraft {
  const preset = PERIOD_PRESETS.find((p) => p.hours === policy.hours);
  const wholeDays = policy.hours % 24 === 0;
  return {
    enabled: policy.enabled,
    choice: preset ? preset.hours : 'custom',
    customNumber: String(wholeDays ? policy.hours / 24 : policy.hours),
    customUnit: wholeDays ? 'days' : 'hours',
  };
}

/** The draft's period in hours, or null when it is not a valid period. */
export function draftHours(draft: PolicyDraft): number | null {
  if (draft.choice !== 'custom') return draft.choice;
  const typed = draft.customNumber.trim();
  const number = typed === '' ? Number.NaN : Number(typed);
  if (!Number.isFinite(number) || number < 1) return null;
  const hours = Math.round(draft.customUnit === 'days' ? number * 24 : number);
  return hours >= 1 && hours <= MAX_PERIOD_HOURS ? hours : null;
}

/** A valid period that changes something; a default policy may be saved as it is, to make it explicit. */
export function canSavePolicy(draft: PolicyDraft, policy: RetentionPolicy): boolean {
  const hours = draftHours(draft);
  if (hours === null) return false;
  return policy.isDefault || draft.enabled !== policy.enabled || hours !== policy.hours;
}

export function periodText(hours: number): string {
  return formatHours(hours);
}

export function savedNotice(kind: RetentionKind, enabled: boolean, hours: number): string {
  if (!enabled) return `Saved. Automatic deletion of ${kind} is off.`;
  return `Saved. ${kindTitle(kind)} older than ${periodText(hours)} are removed from the server once an admin computer has saved them.`;
}

export function storedLine(storage: StorageTally): string {
  return `${formatCount(storage.count)} stored · ${formatBytes(storage.bytes)}`;
}

/** The editor's information paragraph. */
export function policyInformation(
  policy: RetentionPolicy,
  lastRun: CleanupRun | null,
  sweepIntervalMinutes: number,
): string {
  let changed = '';
  if (policy.isDefault) changed = 'Using the default policy. ';
  else if (policy.updatedUtc !== null)
    changed = `Last changed ${formatInstant(policy.updatedUtc) ?? policy.updatedUtc}. `;
  const cleanup =
    lastRun === null
      ? 'No cleanup has run yet. '
      : `Last cleanup ${formatInstant(lastRun.utc) ?? lastRun.utc}: ${formatCount(lastRun.removed)} removed` +
        (lastRun.bytes > 0 ? ` (${formatBytes(lastRun.bytes)})` : '') +
        '. ';
  return (
    changed +
    cleanup +
    `Cleanup runs every ${sweepIntervalMinutes} minutes and removes both the record and the stored file — but only files already saved to an admin computer by the VarnelTeam desktop app. Anything not yet saved stays on the server.`
  );
}

/** The queued-removals line: its start, and the amber tail when some failed (else null). */
export function queuedRemovals(overview: RetentionOverview): { text: string; failing: string | null } | null {
  if (overview.pendingStorageDeletions <= 0) return null;
  const text = `${formatCount(overview.pendingStorageDeletions)} stored file(s) (${formatBytes(overview.pendingStorageBytes)}) are queued for removal`;
  const failing =
    overview.failingStorageDeletions > 0
      ? `; ${formatCount(overview.failingStorageDeletions)} failed and will be retried automatically.`
      : null;
  return { text, failing };
}

/** The badge's words before the stored size. */
export function badgeText(kind: RetentionKind, overview: RetentionOverview | null): string {
  if (overview === null) return 'Retention…';
  const policy = policyOfKind(overview, kind);
  return policy.enabled ? `Auto delete after ${periodText(policy.hours)}` : 'Auto delete off';
}
