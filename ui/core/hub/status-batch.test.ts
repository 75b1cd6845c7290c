import { describe, expect, it, vi } from 'vitest';
import { createStatusBatcher, fleetStatusSink, frameScheduler, mergeStatusChanges, type FlushScheduler } from './status-batch';
import type { VmStatusChange } from './status-connection';

const change = (id: string, status: string, lastSeenUtc: string | null = null): VmStatusChange => ({ id, status, lastSeenUtc });

describe('merging status changes of one batch', () => {
  it.each([
    ['one change', [change('a', 'Online', 't1')], [change('a', 'Online', 't1')]],
    ['different machines keep their first order', [change('b', 'Error'), change('a', 'Online')], [change('b', 'Error'), change('a', 'Online')]],
    ['the later status of a machine wins', [change('a', 'Online', 't1'), change('a', 'Error', 't2')], [change('a', 'Error', 't2')]],
    ['a later change without an instant keeps the earlier instant', [change('a', 'Online', 't1'), change('a', 'Error')], [change('a', 'Error', 't1')]],
    ['no instant at all stays without one', [change('a', 'Online'), change('a', 'Error')], [change('a', 'Error')]],
    ['nothing', [], []],
  ])('%s', (_name, input, expected) => {
    expect(mergeStatusChanges(input)).toEqual(expected);
  });
});

function manualScheduler() {
  const pending: Array<() => void> = [];
  let cancelled = 0;
  const schedule: FlushScheduler = (flush) => {
    pending.push(flush);
    return () => {
      cancelled++;
      const index = pending.indexOf(flush);
      if (index >= 0) pending.splice(index, 1);
    };
  };
  return {
    schedule,
    pending,
    cancelled: () => cancelled,
    runFrame() {
      for (const flush of pending.splice(0)) flush();
    },
  };
}

describe('status batcher', () => {
  it('hands a burst to the fleet in one call at the next frame', () => {
    const frames = manualScheduler();
    const sink = vi.fn();
    const batcher = createStatusBatcher(sink, frames.schedule);
    for (let i = 0; i < 1000; i++) batcher.push(change(`vm-${i % 400}`, i % 2 ? 'Online' : 'Error'));
    expect(sink).not.toHaveBeenCalled();
    expect(frames.pending).toHaveLength(1);
    frames.runFrame();
    expect(sink).toHaveBeenCalledTimes(1);
    expect(sink.mock.calls[0]?.[0]).toHaveLength(400);
    expect(batcher.pending()).toBe(0);
  });

  it('schedules again for changes that arrive after a flush', () => {
    const frames = manualScheduler();
    const sink = vi.fn();
    const batcher = createStatusBatcher(sink, frames.schedule);
    batcher.push(change('a', 'Online'));
    frames.runFrame();
    batcher.push(change('b', 'Online'));
    frames.runFrame();
    expect(sink.mock.calls).toEqual([[[change('a', 'Online')]], [[change('b', 'Online')]]]);
  });

  it('drops waiting changes when cleared', () => {
    const frames = manualScheduler();
    const sink = vi.fn();
    const batcher = createStatusBatcher(sink, frames.schedule);
    batcher.push(change('a', 'Online'));
    batcher.clear();
    frames.runFrame();
    expect(sink).not.toHaveBeenCalled();
    expect(frames.cancelled()).toBe(1);
  });

  it('flushes at once on request and cancels the scheduled flush', () => {
    const frames = manualScheduler();
    const sink = vi.fn();
    const batcher = createStatusBatcher(sink, frames.schedule);
    batcher.push(change('a', 'Online'));
    batcher.flush();
    expect(sink).toHaveBeenCalledTimes(1);
    expect(frames.pending).toHaveLength(0);
  });
});

describe('frame scheduler', () => {
  it('flushes once at the animation frame', () => {
    vi.useFakeTimers({ toFake: ['requestAnimationFrame', 'cancelAnimationFrame', 'setTimeout', 'clearTimeout'] });
    try {
      const flush = vi.fn();
      frameScheduler(flush);
      vi.advanceTimersToNextFrame();
      expect(flush).toHaveBeenCalledTimes(1);
      vi.advanceTimersByTime(1000);
      expect(flush).toHaveBeenCalledTimes(1);
    } finally {
      vi.useRealTimers();
    }
  });

  it('flushes by the timer when no frame comes (hidden window)', () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const raf = vi.fn(() => 1);
    vi.stubGlobal('requestAnimationFrame', raf);
    vi.stubGlobal('cancelAnimationFrame', vi.fn());
    try {
      const flush = vi.fn();
      frameScheduler(flush);
      expect(raf).toHaveBeenCalledTimes(1);
      vi.advanceTimersByTime(249);
      expect(flush).not.toHaveBeenCalled();
      vi.advanceTimersByTime(1);
      expect(flush).toHaveBeenCalledTimes(1);
    } finally {
      vi.unstubAllGlobals();
      vi.useRealTimers();
    }
  });

  it('never flushes once cancelled', () => {
    vi.useFakeTimers({ toFake: ['requestAnimationFrame', 'cancelAnimationFrame', 'setTimeout', 'clearTimeout'] });
    try {
      const flush = vi.fn();
      const cancel = frameScheduler(flush);
      cancel();
      vi.advanceTimersToNextFrame();
      vi.advanceTimersByTime(1000);
      expect(flush).not.toHaveBeenCalled();
    } finally {
      vi.useRealTimers();
    }
  });
});

describe('fleet status sink', () => {
  it('hands a batch to the fleet in one call when it has a batch operation', () => {
    const fleet = { applyStatusEvent: vi.fn(), applyStatusEvents: vi.fn() };
    fleetStatusSink(fleet).apply([change('a', 'Online', 't1'), change('b', 'Error')]);
    expect(fleet.applyStatusEvent).not.toHaveBeenCalled();
    expect(fleet.applyStatusEvents.mock.calls).toEqual([
      [
        [
          { vmId: 'a', status: 'Online', lastSeenUtc: 't1' },
          { vmId: 'b', status: 'Error', lastSeenUtc: null },
        ],
      ],
    ]);
  });

  it('falls back to single events, all at once while within the time budget', () => {
    const fleet = { applyStatusEvent: vi.fn() };
    const frames = manualScheduler();
    fleetStatusSink(fleet, { schedule: frames.schedule, now: () => 0 }).apply([change('a', 'Online', 't1'), change('b', 'Error')]);
    expect(fleet.applyStatusEvent.mock.calls).toEqual([
      [{ vmId: 'a', status: 'Online', lastSeenUtc: 't1' }],
      [{ vmId: 'b', status: 'Error', lastSeenUtc: null }],
    ]);
    expect(frames.pending).toHaveLength(0);
  });

  it('spreads single events over frames when they outrun the budget', () => {
    const fleet = { applyStatusEvent: vi.fn() };
    const frames = manualScheduler();
    let clock = 0;
    // Every event costs 3 ms: three fit into an 8 ms slice (the third crosses it).
    fleet.applyStatusEvent.mockImplementation(() => {
      clock += 3;
    });
    const sink = fleetStatusSink(fleet, { schedule: frames.schedule, now: () => clock, budgetMs: 8 });
    sink.apply(['a', 'b', 'c', 'd', 'e', 'f', 'g'].map((id) => change(id, 'Online')));
    expect(fleet.applyStatusEvent).toHaveBeenCalledTimes(3);
    // A later change of a waiting machine replaces it in the queue.
    sink.apply([change('e', 'Error'), change('h', 'Online')]);
    expect(fleet.applyStatusEvent).toHaveBeenCalledTimes(6);
    frames.runFrame();
    expect(fleet.applyStatusEvent.mock.calls.map(([e]) => `${e.vmId}:${e.status}`)).toEqual([
      'a:Online', 'b:Online', 'c:Online', 'd:Online', 'e:Error', 'f:Online', 'g:Online', 'h:Online',
    ]);
    expect(frames.pending).toHaveLength(0);
  });

  it('forgets waiting single events when cleared', () => {
    const fleet = { applyStatusEvent: vi.fn() };
    const frames = manualScheduler();
    let clock = 0;
    fleet.applyStatusEvent.mockImplementation(() => {
      clock += 10;
    });
    const sink = fleetStatusSink(fleet, { schedule: frames.schedule, now: () => clock });
    sink.apply([change('a', 'Online'), change('b', 'Online')]);
    sink.clear();
    frames.runFrame();
    expect(fleet.applyStatusEvent).toHaveBeenCalledTimes(1);
  });
});
