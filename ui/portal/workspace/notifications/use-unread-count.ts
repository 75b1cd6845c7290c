// The unread count of the support conversation, polled while the workspace shows.
import { useEffect, useState } from 'react';
import type { RequestClient } from '../../../core/request/service-call';
import { loadUnreadCount } from '../api';
import { documentVisibility, startUnreadPoll } from './unread-poll';

/** `messagesOpen`: the conversation is in view, so nothing is unread and nothing is polled. */
export function useUnreadCount(client: RequestClient, messagesOpen: boolean): number {
  const [count, setCount] = useState(0);
  // A service without messaging stays without it for the rest of the visit.
  const [gone, setGone] = useState(false);

  useEffect(() => {
    if (messagesOpen || gone) {
      setCount(0);
      return;
    }
    return startUnreadPoll({
      ask: (signal) => loadUnreadCount(client, signal),
      onCount: setCount,
      onGone: () => setGone(true),
      ...documentVisibility(),
    });
  }, [client, messagesOpen, gone]);

  return count;
}
