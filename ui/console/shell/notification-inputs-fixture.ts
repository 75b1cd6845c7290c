// What the notifications are built from, for tests: nothing pending and a live status link,
// except what a test sets.
import type { NotificationInputs } from './notifications';

export function notificationInputs(patch: Partial<NotificationInputs> = {}): NotificationInputs {
  return {
    machines: [],
    liveStatus: 'live',
    breaks: new Map(),
    tamperLockouts: [],
    maintenance: [],
    pendingInstalls: [],
    pendingTransfers: [],
    ...patch,
  };
}
