// An icon for each tab of the sidebar, drawn on the icon set's grid.
import { Icon } from '../../../core/views/icons';
import type { TabId } from './workspace-tabs';

export function TabIcon({ tab }: { tab: TabId }) {
  switch (tab) {
    case 'overview':
      return (
        <Icon>
          <rect x="4" y="4" width="7" height="7" rx="1.5" />
          <rect x="13" y="4" width="7" height="7" rx="1.5" />
          <rect x="4" y="13" width="7" height="7" rx="1.5" />
          <rect x="13" y="13" width="7" height="7" rx="1.5" />
        </Icon>
      );
    case 'activity':
      return (
        <Icon>
          <path d="M4 19V10M10 19V5M16 19v-6M21 19H3" />
        </Icon>
      );
    case 'schedule':
      return (
        <Icon>
          <rect x="4" y="5" width="16" height="15" rx="2" />
          <path d="M4 10h16M9 3v4M15 3v4" />
        </Icon>
      );
    case 'consent':
      return (
        <Icon>
          <path d="M12 3.5 19 6v5.5c0 4.2-3 7.6-7 9-4-1.4-7-4.8-7-9V6z" />
          <path d="m9 12 2 2 4-4" />
        </Icon>
      );
    case 'profile':
      return (
        <Icon>
          <circle cx="12" cy="8.5" r="3.5" />
          <path d="M5 20c.8-3.6 3.6-5.5 7-5.5s6.2 1.9 7 5.5" />
        </Icon>
      );
  }
}

/** The greeting's waving hand. */
export function WaveIcon() {
  return (
    <Icon size={26}>
      <path d="M8 13.5V6.8a1.3 1.3 0 0 1 2.6 0V12" />
      <path d="M10.6 11V5.3a1.3 1.3 0 0 1 2.6 0V11" />
      <path d="M13.2 11V6.3a1.3 1.3 0 0 1 2.6 0V12" />
      <path d="M15.8 12V8.8a1.3 1.3 0 0 1 2.6 0v5.4a6.2 6.2 0 0 1-6.2 6.2h-.6a6 6 0 0 1-4.7-2.3l-3-3.9a1.3 1.3 0 0 1 2-1.7L8 14.5" />
      <path d="M3.5 6.5a4 4 0 0 1 2-2.5M19.5 4a4 4 0 0 1 1.5 2.5" />
    </Icon>
  );
}
