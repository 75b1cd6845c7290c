// What the workspace search offers: the tabs, then the things one comes to do.
import { WORKSPACE_TABS, type FocusTarget, type TabId } from '../frame/workspace-tabs';

export interface SearchEntry {
  label: string;
  hint: string;
  tab: TabId;
  focus?: FocusTarget;
  keywords: string;
}

export const SEARCH_ENTRIES: readonly SearchEntry[] = [
  ...WORKSPACE_TABS.map((tab) => ({ label: tab.label, hint: 'Page', tab: tab.id, keywords: tab.label })),
  { label: 'Take a break', hint: 'Schedule', tab: 'schedule', keywords: 'break pause rest timer' },
  { label: 'Work calendar', hint: 'Schedule', tab: 'schedule', keywords: 'calendar days worked month' },
  {
    label: 'Top applications',
    hint: 'My Activity',
    tab: 'activity',
    keywords: 'apps applications productivity time tracked',
  },
  {
    label: 'Withdraw or grant consent',
    hint: 'Consent & Privacy',
    tab: 'consent',
    keywords: 'privacy audio microphone remote control consent',
  },
  {
    label: 'Change password',
    hint: 'Profile',
    tab: 'profile',
    focus: 'current-password',
    keywords: 'password security',
  },
  { label: 'Upload photo', hint: 'Profile', tab: 'profile', keywords: 'avatar photo picture' },
  {
    label: 'Edit name, job title or phone',
    hint: 'Profile',
    tab: 'profile',
    focus: 'profile-name',
    keywords: 'name job title phone profile',
  },
];

const MAX_MATCHES = 8;

/** The tabs for an empty query; else up to eight entries that contain it. */
export function searchMatches(query: string): SearchEntry[] {
  const wanted = query.trim().toLowerCase();
  if (wanted === '') return SEARCH_ENTRIES.slice(0, WORKSPACE_TABS.length);
  return SEARCH_ENTRIES.filter((e) => `${e.label} ${e.hint} ${e.keywords}`.toLowerCase().includes(wanted)).slice(
    0,
    MAX_MATCHES,
  );
}

export function nothingMatchesText(query: string): string {
  return `Nothing matches “${query.trim()}”.`;
}

/** The highlight after an arrow key, stopping at the ends. */
export function movedHighlight(current: number, by: 1 | -1, count: number): number {
  if (count === 0) return 0;
  return Math.min(count - 1, Math.max(0, current + by));
}

export function shortcutHint(platform: string): string {
  return /mac|iphone|ipad|ipod/i.test(platform) ? '⌘K' : 'Ctrl K';
}
