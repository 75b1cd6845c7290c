// The status items behind the bell: unread replies and a running break.
import type { BreakRecord } from '../api';
import { DEFAULT_BREAK_MINUTES, elapsedSeconds, isOnBreak, plannedMinutes, plannedSeconds } from '../break/break-rules';
import { formatDuration } from '../display-formats';
import type { TabTarget } from '../frame/workspace-tabs';

export interface WorkspaceNotification {
  id: string;
  title: string;
  detail: string;
  tab: TabTarget;
  urgent: boolean;
}

export interface NotificationInputs {
  unread: number;
  breakRecord: BreakRecord | null;
  /** The notification clock: taken at opening, then every 30 s on a break. */
  nowMs: number;
  /** The length chosen on the card, for a record that states none. */
  chosenMinutes?: number;
}

export const BREAK_CLOCK_MS = 30_000;

export function workspaceNotifications({
  unread,
  breakRecord,
  nowMs,
  chosenMinutes = DEFAULT_BREAK_MINUTES,
}: NotificationInputs): WorkspaceNotification[] {
  const items: WorkspaceNotification[] = [];
  if (unread > 0) {
    items.push({
      id: 'messages',
      title: `${unread} new ${unread === 1 ? 'reply' : 'replies'} from your administrators`,
      detail: 'Open Messages to read them.',
      tab: 'messages',
      urgent: true,
    });
  }
  if (isOnBreak(breakRecord)) {
    const elapsed = elapsedSeconds(breakRecord, nowMs);
    const planned = plannedSeconds(breakRecord, chosenMinutes);
    const minutes = plannedMinutes(planned);
    items.push(
      elapsed > planned
        ? {
            id: 'break',
            title: 'Your break is over its planned time',
            detail: `${formatDuration(elapsed)} so far · planned ${minutes} min. Open Schedule to end it.`,
            tab: 'schedule',
            urgent: true,
          }
        : {
            id: 'break',
            title: 'You are on a break',
            detail: `${formatDuration(elapsed)} of ${minutes} min · screen keeps recording`,
            tab: 'schedule',
            urgent: false,
          },
    );
  }
  return items;
}

export interface BellFace {
  /** The number shown on the bell, or null. */
  count: number | null;
  dot: boolean;
  name: string;
}

export function bellFace(items: readonly WorkspaceNotification[]): BellFace {
  const urgent = items.filter((item) => item.urgent).length;
  if (urgent > 0) return { count: urgent, dot: false, name: `Status, ${urgent} needs attention` };
  if (items.length > 0) {
    return { count: null, dot: true, name: `Status, ${items.length} ${items.length === 1 ? 'update' : 'updates'}` };
  }
  return { count: null, dot: false, name: 'Status' };
}
