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
