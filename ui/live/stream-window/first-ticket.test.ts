import { describe, expect, it, vi } from 'vitest';
import type { QualityMode, ViewingSessionController } from '../viewing/viewing-types';
import { requestFirstTicketNow } from './first-ticket';

function fakeController() {
  const asked: [string | null, QualityMode | null][] = [];
  let answer = () => undefined as void;
  const controller: ViewingSessionController = {
    getSnapshot: () => ({ state: 'idle', ticket: null, error: null }),
    subscribe: () => () => undefined,
    requestTicket: vi.fn((displayId: string | null = null, qualityMode: QualityMode | null = null) => {
      asked.push([displayId, qualityMode]);
      return new Promise<void>((resolve) => {
        answer = resolve;
      });
    }),
    stop: vi.fn(async () => undefined),
    stopOnUnload: vi.fn(),
    logEvent: vi.fn(),
  };
  return { controller, asked, answer: () => answer() };
}

describe('the first ticket asked for before the window is drawn', () => {
  it('is out at once, before anyone asks for it', () => {
    const fake = fakeController();
    requestFirstTicketNow(fake.controller);
    expect(fake.asked).toEqual([[null, null]]);
  });

  it.each([
    { name: 'the window asks at the service’s choice: the request out is adopted', calls: [[]], asked: 1 },
    { name: 'the window asks for a display: that is a new request', calls: [['display-2']], asked: 2 },
    { name: 'the window asks for a quality: that is a new request', calls: [[null, 'High']], asked: 2 },
    { name: 'only the first ask adopts it', calls: [[], []], asked: 2 },
    { name: 'a first ask of another kind spends it', calls: [['display-2'], []], asked: 3 },
  ] as { name: string; calls: [string?, QualityMode?][]; asked: number }[])('$name', async ({ calls, asked }) => {
    const fake = fakeController();
    const early = requestFirstTicketNow(fake.controller);
    for (const args of calls) void early.controller.requestTicket(...args);
    expect(fake.asked).toHaveLength(asked);
  });

  it('settles when the early request does, and the adopting ask with it', async () => {
    const fake = fakeController();
    const early = requestFirstTicketNow(fake.controller);
    let settled = false;
    let adopted = false;
    void early.settled.then(() => (settled = true));
    void early.controller.requestTicket().then(() => (adopted = true));
    await Promise.resolve();
    expect([settled, adopted]).toEqual([false, false]);
    fake.answer();
    await Promise.resolve();
    await Promise.resolve();
    expect([settled, adopted]).toEqual([true, true]);
  });

  it('passes the rest of the controller through', () => {
    const fake = fakeController();
    const { controller } = requestFirstTicketNow(fake.controller);
    controller.logEvent('ConnectionRestored', null);
    controller.stopOnUnload('Closed');
    expect(fake.controller.logEvent).toHaveBeenCalledWith('ConnectionRestored', null);
    expect(fake.controller.stopOnUnload).toHaveBeenCalledWith('Closed');
  });
});
