import { describe, expect, it } from 'vitest';
import type { RequestClient } from '../../core/request/service-call';
import { queuedClient } from './snapshot-queue';

describe('the snapshot queue', () => {
  it.each([1, 4])('never runs more than %i fetches at once, and runs them all', async (atOnce) => {
    let inFlight = 0;
    let most = 0;
    const release: (() => void)[] = [];
    const client: RequestClient = {
      request: () => {
        inFlight += 1;
        most = Math.max(most, inFlight);
        return new Promise<Response>((resolve) =>
          release.push(() => {
            inFlight -= 1;
            resolve(new Response('x'));
          }),
        );
      },
    };
    const queued = queuedClient(client, atOnce);
    const all = Promise.all(Array.from({ length: 10 }, (_, i) => queued.request(`/shot/${i}`)));
    let done = 0;
    while (done < 10) {
      await new Promise((r) => setTimeout(r, 0));
      const batch = release.splice(0);
      batch.forEach((go) => go());
      done += batch.length;
    }
    expect((await all).length).toBe(10);
    expect(most).toBe(atOnce);
  });
});
