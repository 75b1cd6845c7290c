// What both policy editors show and decide: the counter, change tracking, the
// maintenance safeguard, the notices, the subtitle and the button texts.
import { CAPABILITY_KEYS, POLICY_KEYS, type PolicyToggles } from './capabilities';
import type { PolicyRecord } from './api';

export const CAPABILITY_COUNT = CAPABILITY_KEYS.length;

export const LOADING_POLICY = 'Loading policy…';
export const PAGE_LOAD_FAILED = 'Failed to load policy.';
export const PAGE_SAVE_FAILED = 'Failed to save policy.';
export const TAB_SAVE_FAILED = "Failed to save this VM's policy.";
export const TAB_LOAD_FAILED_TITLE = "Could not load this VM's policy";
export const READ_ONLY_LINE = "You have read-only access to this VM's policy.";
export const SAVED_MARK = 'Saved';
export const RESET_LABEL = 'Reset';

export const MAINTENANCE_CONFIRMATION =
  'Maintenance mode is ON. It releases any tamper lock on this machine and suppresses new ones, so Anti-Tamper / Violation lockout will NOT protect it while maintenance mode stays on. Save anyway?';
export const MAINTENANCE_BANNER_TITLE = 'Maintenance mode ON — protection suspended.';
export const MAINTENANCE_BANNER_TEXT =
  'Any tamper lock is released and new ones are suppressed for this scope. Turn it OFF to resume Anti-Tamper.';

export const PAGE_SENSITIVE_HINT = 'Sensitive capability — cover it in your signed monitoring policy before enabling.';
export const TAB_SENSITIVE_HINT =
  'Sensitive capability — for audio and remote control the employee must also have consented.';

/** Switched-on capabilities; maintenance mode does not count. */
export function enabledCount(toggles: PolicyToggles): number {
  return CAPABILITY_KEYS.filter((key) => toggles[key]).length;
}

export function counterText(toggles: PolicyToggles): string {
  return `${enabledCount(toggles)} of ${CAPABILITY_COUNT} capabilities enabled`;
}

export function counterPercent(toggles: PolicyToggles): number {
  return Math.round((enabledCount(toggles) / CAPABILITY_COUNT) * 100);
}

export function hasChanges(loaded: PolicyToggles, edited: PolicyToggles): boolean {
  return POLICY_KEYS.some((key) => loaded[key] !== edited[key]);
}

/** Maintenance mode on while a protection it suspends is on too. */
export function maintenanceUnsafe(toggles: PolicyToggles): boolean {
  return toggles.maintenanceMode && (toggles.antiTamper || toggles.violationLockout);
}

/** Whether the record is this machine's own policy rather than the global one it follows. */
export function isOwnPolicy(record: PolicyRecord, machineId: string): boolean {
  return record.virtualMachineId === machineId;
}

export interface PolicyNotice {
  title: string;
  text: string;
}

export function pageNotice(own: boolean): PolicyNotice {
  return own
    ? {
        title: 'This employee has their own policy.',
        text: 'These switches apply to this machine only and override the global default.',
      }
    : {
        title: 'This employee is following the global default.',
        text: 'Changing anything here and saving creates an override just for this machine.',
      };
}

export function tabNotice(own: boolean): PolicyNotice {
  return own
    ? {
        title: 'This VM has its own policy.',
        text: 'These switches apply to this machine only and override the global default on the Policies page.',
      }
    : {
        title: 'This VM is following the global default.',
        text: 'Changing anything here and saving creates an override just for this machine.',
      };
}

/** The Policies page's save button; `own` only matters for a machine. */
export function pageSaveLabel(saving: boolean, machine: boolean, own: boolean): string {
  if (saving) return 'Saving…';
  return machine && !own ? 'Create override' : 'Save changes';
}

export function tabSaveLabel(saving: boolean, own: boolean): string {
  if (saving) return 'Saving…';
  return own ? 'Save changes' : 'Create VM override';
}

/** " Version n · updated …." or " Not yet customised — showing built-in defaults." */
export function versionText(record: PolicyRecord, localDateTime: (utc: string) => string | null): string {
  if (record.version <= 0) return ' Not yet customised — showing built-in defaults.';
  const updated = record.updatedUtc === null ? null : localDateTime(record.updatedUtc);
  return ` Version ${record.version}${updated === null ? '' : ` · updated ${updated}`}.`;
}

/**
 * The page's subtitle. `machineLabel` is the chosen machine's entry label, or
 * null for the global scope; an empty text when the machine is not in the list.
 */
export function pageSubtitle(
  machineLabel: string | null,
  record: PolicyRecord | null,
  localDateTime: (utc: string) => string | null,
): string {
  const lead =
    machineLabel === null
      ? 'Global defaults applied to every VM without its own policy.'
      : `Editing ${machineLabel === '' ? 'this machine' : machineLabel} only.`;
  return record === null ? lead : lead + versionText(record, localDateTime);
}

/** A save that moved the scope into or out of maintenance mode, which the MAINT badge and the bell show. */
export function maintenanceChanged(before: PolicyRecord, after: PolicyRecord): boolean {
  return before.toggles.maintenanceMode !== after.toggles.maintenanceMode;
}
