// The workspace's tabs, in the order the sidebar shows them, and what the header
// says on each. The support conversation's tab joins them with the messaging.

export type TabId = 'overview' | 'activity' | 'schedule' | 'consent' | 'profile';

/** Where a notification or search entry may send the employee, present or not. */
export type TabTarget = TabId | 'messages';

export interface WorkspaceTab {
  id: TabId;
  label: string;
}

export const WORKSPACE_TABS: readonly WorkspaceTab[] = [
  { id: 'overview', label: 'Overview' },
  { id: 'activity', label: 'My Activity' },
  { id: 'schedule', label: 'Schedule' },
  { id: 'consent', label: 'Consent & Privacy' },
  { id: 'profile', label: 'Profile' },
];

export function isPresentTab(target: TabTarget): target is TabId {
  return WORKSPACE_TABS.some((tab) => tab.id === target);
}

export function tabLabel(id: TabId): string {
  return WORKSPACE_TABS.find((tab) => tab.id === id)?.label ?? '';
}

/** Elements a navigation may focus once the tab is shown. */
export type FocusTarget = 'current-password' | 'profile-name';

export const FOCUS_ELEMENT_IDS: Record<FocusTarget, string> = {
  'current-password': 'workspace-current-password',
  'profile-name': 'workspace-profile-name',
};

/** How long after a tab switch a named element is brought into view and focused. */
export const FOCUS_DELAY_MS = 380;

export function headerTitle(tab: TabId, displayName: string): string {
  if (tab !== 'overview') return tabLabel(tab);
  const first = displayName.trim().split(/\s+/)[0] ?? '';
  return `Hi, ${first}`;
}

export function headerQuote(tab: TabId): string {
  return tab === 'consent'
    ? 'Trust creates freedom to do great work together.'
    : 'Small consistent steps build extraordinary results.';
}
