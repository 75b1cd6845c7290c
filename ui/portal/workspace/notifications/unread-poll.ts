// Asks for the unread count at once, every 30 seconds and when the page shows
// again; a hidden page skips its rounds. A service without messaging (no count)
// ends the polling for good; other failures keep the last count.
export const UNREAD_POLL_MS = 30_000;

export interface UnreadPollDeps {
  /** The count, or null when the service offers no messaging. */
  ask(signal: AbortSignal): Promise<number | null>;
  onCount(count: number): void;
  /** Called once when the service turns out to offer no messaging. */
  onGone(): void;
  isHidden(): boolean;
  /** Subscribes to the page becoming visible; answers the unsubscribe. */
  onVisible(listener: () => void): () => void;
}

/** Starts polling; answers the stop. */
export function startUnreadPoll(deps: UnreadPollDeps): () => void {
  const controller = new AbortController();
  let inFlight = false;
  let stopped = false;

  const stop = () => {
    if (stopped) return;
    stopped = true;
    clearInterval(timer);
    unsubscribe();
    controller.abort();
  };

  const round = () => {
    if (stopped || inFlight || deps.isHidden()) return;
    inFlight = true;
    deps
      .ask(controller.signal)
      .then((count) => {
        if (stopped) return;
        if (count === null) {
          deps.onCount(0);
          deps.onGone();
          stop();
        } else {
          deps.onCount(count);
        }
      })
      .catch(() => undefined)
      .finally(() => {
        inFlight = false;
      });
  };

  const timer = setInterval(round, UNREAD_POLL_MS);
  const unsubscribe = deps.onVisible(round);
  round();
  return stop;
}

/** The page's own visibility, for the poll. */
export function documentVisibility(): Pick<UnreadPollDeps, 'isHidden' | 'onVisible'> {
  return {
    isHidden: () => document.visibilityState === 'hidden',
    onVisible(listener) {
      const handler = () => {
        if (document.visibilityState === 'visible') listener();
      };
      document.addEventListener('visibilitychange', handler);
      return () => document.removeEventListener('visibilitychange', handler);
    },
  };
}
