// Snapshot fetches go through a queue so a long list never asks for more than a
// few images at once.
import type { RequestClient } from '../../core/request/service-call';

export const SNAPSHOTS_AT_ONCE = 4;

export function queuedClient(client: RequestClient, atOnce = SNAPSHOTS_AT_ONCE): RequestClient {
  let running = 0;
  const waiting: (() => void)[] = [];
  const next = () => {
    running -= 1;
    waiting.shift()?.();
  };
  return {
    request: async (path, options, allowRefresh) => {
      if (running >= atOnce) await new Promise<void>((go) => waiting.push(go));
      running += 1;
      try {
        return await client.request(path, options, allowRefresh);
      } finally {
        next();
      }
    },
  };
}
