// When the per-machine guard panel counts as changed, and what a half-done save says.
import type { PolicyKey } from '../monitoring/capabilities';
import { LIST_KEYS, type FilterFields } from './api';

export type GuardSwitchKey =
  'gitHubAccountRestriction' | 'urlFiltering' | 'blockedApplicationReporting' | 'deviceLockdown';

/** Entries separated by line breaks or commas, trimmed, empty ones dropped. */
export function splitEntries(text: string): string[] {
  return text
    .split(/[\n\r,]+/)
    .map((v) => v.trim())
    .filter((v) => v !== '');
}

export function switchesChanged(saved: Record<PolicyKey, boolean>, edited: Record<PolicyKey, boolean>): boolean {
  return (Object.keys(saved) as PolicyKey[]).some((key) => saved[key] !== edited[key]);
}

/** Lists compared in order, then the mode and the firmware option. */
export function filterFieldsChanged(saved: FilterFields, edited: FilterFields): boolean {
  if (saved.enforcementMode !== edited.enforcementMode) return true;
  if (saved.lockdownDisableFirmwareBoot !== edited.lockdownDisableFirmwareBoot) return true;
  return LIST_KEYS.some(
    (key) => saved[key].length !== edited[key].length || saved[key].some((v, i) => v !== edited[key][i]),
  );
}

/** The switches are written first; when the lists then fail, say the switches are already saved. */
export function twoWriteOutcome(switchesSaved: boolean, failure: string): string {
  return switchesSaved
    ? `The switches were saved, but the website and app lists were not: ${failure} Your list edits are kept; press Save again.`
    : failure;
}
