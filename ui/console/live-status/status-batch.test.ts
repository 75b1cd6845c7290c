// @vitest-environment jsdom
import { describe, expect, it, vi } from 'vitest';
import {
  createStatusBatcher,
  fleetStatusSink,
  frameScheduler,
  mergeStatusChanges,
  type FlushScheduler,
} from './status-batch';
import type { StatusEvent } from '../workstations/status-event';

const change = (machineId: string, status: string, lastSeenUtc: string | null = null): StatusEvent => ({
  machineId,
  status,
  lastSeenUtc,
});

describe('merging status changes of one batch', () => {
  it.each([
    ['one change', [change('a', 'Online', 't1')], [change('a', 'Online', 't1')]],
    [
      'different machines keep their first order',
      [change('b', 'Error'), change('a', 'Online')],
      [change('b', 'Error'), change('a', 'Online')],
    ],
    [
      'the later status of a machine wins',
      [change('a', 'Online', 't1'), change('a', 'Error', 't2')],
      [change('a', 'Error', 't2')],
    ],
    [
      'a later change without an instant keeps the earlier instant',
      [change('a', 'Online', 't1'), change('a', 'Error')],
      [change('a', 'Error', 't1')],
    ],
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
  it('hands a batch to the fleet in one call', () => {
    const fleet = { applyStatusEvents: vi.fn() };
    fleetStatusSink(fleet)([change('a', 'Online', 't1'), change('b', 'Error')]);
    expect(fleet.applyStatusEvents.mock.calls).toEqual([
      [
        [
          { machineId: 'a', status: 'Online', lastSeenUtc: 't1' },
          { machineId: 'b', status: 'Error', lastSeenUtc: null },
        ],
      ],
    ]);
  });
});
