// Roles, tab keys, access levels and capabilities, and the rule that turns a
// role and tab levels into the pages shown (the pages are the console's).
import type { ColourRole } from './colour-roles';

export type Role = 'SuperAdministrator' | 'Administrator' | 'ReadOnlyMonitor';

export const ROLES: readonly Role[] = ['SuperAdministrator', 'Administrator', 'ReadOnlyMonitor'];

const ROLE_LABELS: Record<Role, string> = {
  SuperAdministrator: 'Super Administrator',
  Administrator: 'Administrator',
  ReadOnlyMonitor: 'Read-Only Monitor',
};

const ROLE_COLOURS: Record<Role, ColourRole> = {
  SuperAdministrator: 'purple',
  Administrator: 'blue',
  ReadOnlyMonitor: 'gray3',
};

export function isKnownRole(role: string | null | undefined): role is Role {
  return typeof role === 'string' && (ROLES as readonly string[]).includes(role);
}

/** A role outside the table is shown as sent. */
export function roleLabel(role: string): string {
  return isKnownRole(role) ? ROLE_LABELS[role] : role;
}

export function roleColour(role: string): ColourRole {
  return isKnownRole(role) ? ROLE_COLOURS[role] : 'gray3';
}

export function isSuperAdministrator(role: string | null | undefined): boolean {
  return role === 'SuperAdministrator';
}

export function canManage(role: string | null | undefined): boolean {
  return role === 'SuperAdministrator' || role === 'Administrator';
}

export type TabKey =
  | 'LiveMonitoring'
  | 'VirtualMachines'
  | 'Employees'
  | 'Analytics'
  | 'Logs'
  | 'Administrators'
  | 'Security'
  | 'Settings'
  | 'Policies'
  | 'Recordings';

/** In the tab access editor's order. */
export const TAB_KEYS: readonly { key: TabKey; label: string }[] = [
  { key: 'LiveMonitoring', label: 'Live Monitoring' },
  { key: 'VirtualMachines', label: 'Virtual Machines' },
  { key: 'Employees', label: 'Employees' },
  { key: 'Analytics', label: 'Analytics' },
  { key: 'Logs', label: 'Activity Logs' },
  { key: 'Administrators', label: 'Administrators' },
  { key: 'Security', label: 'Security Center' },
  { key: 'Settings', label: 'Settings' },
  { key: 'Policies', label: 'Policies' },
  { key: 'Recordings', label: 'Recordings' },
];

export type AccessLevel = 'None' | 'ReadOnly' | 'ReadWrite';

/** In the editor's order. */
export const ACCESS_LEVELS: readonly { level: AccessLevel; label: string; colour: ColourRole }[] = [
  { level: 'None', label: 'None', colour: 'gray3' },
  { level: 'ReadOnly', label: 'Read', colour: 'blue' },
  { level: 'ReadWrite', label: 'Read/Write', colour: 'purple' },
];

export interface TabPermission {
  tab: string;
  level: string;
}

/** Who may open a page: its roles, narrowed by its tab key's level when it has one. */
export interface PageAccess<Id extends string = string> {
  id: Id;
  tab: TabKey | null;
  roles: readonly Role[];
}

export const ALL_ROLES: readonly Role[] = ROLES;
export const MANAGERS: readonly Role[] = ['SuperAdministrator', 'Administrator'];
export const SUPER_ONLY: readonly Role[] = ['SuperAdministrator'];

/**
 * The pages shown, in the given order. Tab levels only narrow the role's pages:
 * a `None` entry removes its page; a missing entry or a page without a tab key
 * never does.
 */
export function allowedPages<Id extends string>(
  pages: readonly PageAccess<Id>[],
  role: string | null | undefined,
  tabPermissions: readonly TabPermission[] | null | undefined,
): Id[] {
  if (!isKnownRole(role)) return [];
  const mine = pages.filter((page) => page.roles.includes(role));
  if (!tabPermissions || tabPermissions.length === 0) return mine.map((page) => page.id);
  const closed = new Set(tabPermissions.filter((p) => p.level === 'None').map((p) => p.tab));
  return mine.filter((page) => page.tab === null || !closed.has(page.tab)).map((page) => page.id);
}

export type Capability =
  | 'ManageDataRetention'
  | 'DeleteRecordings'
  | 'DeleteScreenshots'
  | 'DeleteMessages'
  | 'ManageGitHubGuard'
  | 'VarnelDnsView'
  | 'VarnelDnsManagePolicy'
  | 'VarnelDnsManageDenylist'
  | 'VarnelDnsManageAllowlist'
  | 'VarnelDnsManageGitHub'
  | 'VarnelDnsManageGoogle'
  | 'VarnelDnsManageDlp'
  | 'VarnelDnsViewLogs'
  | 'VarnelDnsManageSettings'
  | 'VarnelDnsOverride'
  | 'VarnelDnsViewAnalytics';

export interface CapabilityEntry {
  id: Capability;
  label: string;
  hint: string;
}

export interface CapabilityGroup {
  title: string;
  entries: readonly CapabilityEntry[];
}

/** The switches of the data permissions editor. */
export const CAPABILITY_GROUPS: readonly CapabilityGroup[] = [
  {
    title: 'DATA DELETION & RETENTION',
    entries: [
      {
        id: 'ManageDataRetention',
        label: 'Manage data retention',
        hint: 'Turn automatic deletion on or off and change how long recordings and screenshots are kept.',
      },
      {
        id: 'DeleteRecordings',
        label: 'Delete recordings',
        hint: 'Delete screen recordings individually or in bulk, for employees this administrator can view.',
      },
      {
        id: 'DeleteScreenshots',
        label: 'Delete screenshots',
        hint: 'Delete screenshots individually, in bulk, by day or by date range, for employees this administrator can view.',
      },
      {
        id: 'DeleteMessages',
        label: 'Delete messages & conversations',
        hint: 'Delete support messages or whole conversations (the Messages page itself is available to Super Administrators).',
      },
      {
        id: 'ManageGitHubGuard',
        label: 'Manage GitHub Guard',
        hint: 'Edit the per-employee/VM "GitHub Guard & controls" panel: approved GitHub orgs, blocked websites/apps, device lockdown, and enforcement mode.',
      },
    ],
  },
  {
    title: 'VARNELDNS — WEB / DNS / GITHUB CONTROL',
    entries: [
      {
        id: 'VarnelDnsView',
        label: 'View VarnelDNS',
        hint: 'Open the VarnelDNS module and see websites & apps, categories, denylist/allowlist and the current policy.',
      },
      {
        id: 'VarnelDnsManagePolicy',
        label: 'Manage web & category policy',
        hint: 'Block or allow websites and apps and change category rules (Websites & Apps, Categories).',
      },
      {
        id: 'VarnelDnsManageDenylist',
        label: 'Manage denylist',
        hint: 'Add, edit, import or remove blocked domains, and seed the default denylist.',
      },
      {
        id: 'VarnelDnsManageAllowlist',
        label: 'Manage allowlist',
        hint: 'Add, edit, import or remove always-allowed domains (including the high-risk bypass check).',
      },
      {
        id: 'VarnelDnsManageGitHub',
        label: 'Manage GitHub Access Control',
        hint: 'Approve orgs/repos and change the GitHub access mode (default-deny vs allow).',
      },
      {
        id: 'VarnelDnsManageGoogle',
        label: 'Manage Google Workspace',
        hint: 'Change the per-service Google Workspace decisions (Gmail, Drive, Docs, Sheets, Slides, Photos, Chat, Meet, Calendar).',
      },
      {
        id: 'VarnelDnsManageDlp',
        label: 'Manage File Transfer & DLP',
        hint: 'Change the attachment/upload size cap and the allowed file-type list.',
      },
      {
        id: 'VarnelDnsViewLogs',
        label: 'View VarnelDNS activity & settings',
        hint: 'See the VarnelDNS activity log, the summary tiles and the module settings.',
      },
      {
        id: 'VarnelDnsManageSettings',
        label: 'Manage VarnelDNS settings',
        hint: 'Change the incident-severity policy and how long VarnelDNS events are kept.',
      },
    ],
  },
];

export interface CapabilityPreset {
  name: 'Viewer' | 'Operator' | 'Security';
  blurb: string;
  capabilities: readonly Capability[];
}

const VIEWER: readonly Capability[] = ['VarnelDnsView', 'VarnelDnsViewLogs'];
const OPERATOR: readonly Capability[] = [
  ...VIEWER,
  'VarnelDnsManagePolicy',
  'VarnelDnsManageDenylist',
  'VarnelDnsManageAllowlist',
  'VarnelDnsManageGitHub',
  'ManageGitHubGuard',
];
const SECURITY: readonly Capability[] = [
  ...OPERATOR,
  'VarnelDnsManageGoogle',
  'VarnelDnsManageDlp',
  'VarnelDnsManageSettings',
  'VarnelDnsOverride',
  'VarnelDnsViewAnalytics',
  'ManageDataRetention',
  'DeleteRecordings',
  'DeleteScreenshots',
  'DeleteMessages',
];

export const CAPABILITY_PRESETS: readonly CapabilityPreset[] = [
  {
    name: 'Viewer',
    blurb: 'Read-only: open VarnelDNS and read its activity. No changes, no deletion.',
    capabilities: VIEWER,
  },
  {
    name: 'Operator',
    blurb: 'Everything Viewer can, plus day-to-day web/GitHub policy — but no deletion and no DLP/Google.',
    capabilities: OPERATOR,
  },
  {
    name: 'Security',
    blurb: 'Everything Operator can, plus data-file controls, retention and the power to delete evidence.',
    capabilities: SECURITY,
  },
];

/** Same size and containing every member of the preset. */
export function presetMatches(preset: CapabilityPreset, granted: Iterable<string>): boolean {
  const set = new Set(granted);
  return set.size === preset.capabilities.length && preset.capabilities.every((id) => set.has(id));
}

export function currentPreset(granted: Iterable<string>): CapabilityPreset | null {
  const list = [...granted];
  return CAPABILITY_PRESETS.find((preset) => presetMatches(preset, list)) ?? null;
}
