import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { BreakSummaryEntry } from './api';
import { applyBreakChange, breakNotice, createBreakNotifier } from './break-notifier';
import { settle } from '../../core/testing/settle';
import type { BreakChange } from './status-connection';

const change = (over: Partial<BreakChange>): BreakChange => ({
  kind: 'Started',
  machineId: 'vm-1',
  who: 'Ana Peralta',
  startedUtc: '2026-03-04T10:00:00Z',
  plannedDurationSeconds: 900,
  elapsedSeconds: 0,
  ...over,
});

const entry = (over: Partial<BreakSummaryEntry> = {}): BreakSummaryEntry => ({
  machineId: 'vm-1',
  totalBreakSeconds: 1200,
  breakCount: 2,
  onBreak: false,
  activeBreakStartedUtc: null,
  activeBreakPlannedSeconds: 0,
  activeBreakIsOverstay: false,
  ...over,
});

describe('break notices', () => {
  it.each([
    [
      'a started break',
      change({}),
      { kind: 'Started', title: 'Break started', body: [{ name: 'Ana Peralta' }, ' started a 15 min break'] },
    ],
    [
      'a short break',
      change({ plannedDurationSeconds: 30 }),
      { kind: 'Started', title: 'Break started', body: [{ name: 'Ana Peralta' }, ' started a under 1 min break'] },
    ],
    [
      'an overrunning break',
      change({ kind: 'Overstay', elapsedSeconds: 5400, plannedDurationSeconds: 3600 }),
      {
        kind: 'Overstay',
        title: 'Break running over',
        body: [{ name: 'Ana Peralta' }, ' — on break 1 h 30 min (planned 1 h)'],
      },
    ],
    [
      'a kind the console does not know',
      change({ kind: 'Paused' }),
      { kind: 'Started', title: 'Break started', body: [{ name: 'Ana Peralta' }, ' started a 15 min break'] },
    ],
    ['an ended break', change({ kind: 'Ended' }), null],
  ])('%s', (_name, message, expected) => {
    const notice = breakNotice(7, message);
    expect(notice).toEqual(expected === null ? null : { id: 7, ...expected });
  });
});

describe('break map updates', () => {
  it.each([
    [
      'Started on a fresh machine',
      undefined,
      change({}),
      entry({
        totalBreakSeconds: 0,
        breakCount: 0,
        onBreak: true,
        activeBreakStartedUtc: '2026-03-04T10:00:00Z',
        activeBreakPlannedSeconds: 900,
      }),
    ],
    [
      "Started keeps the day's totals",
      entry(),
      change({}),
      entry({ onBreak: true, activeBreakStartedUtc: '2026-03-04T10:00:00Z', activeBreakPlannedSeconds: 900 }),
    ],
    [
      'Started clears an earlier overstay mark',
      entry({ onBreak: true, activeBreakIsOverstay: true }),
      change({}),
      entry({ onBreak: true, activeBreakStartedUtc: '2026-03-04T10:00:00Z', activeBreakPlannedSeconds: 900 }),
    ],
    [
      'Overstay marks the running break',
      entry({ onBreak: true, activeBreakStartedUtc: 'S', activeBreakPlannedSeconds: 600 }),
      change({ kind: 'Overstay', startedUtc: 'other', plannedDurationSeconds: 1 }),
      entry({ onBreak: true, activeBreakStartedUtc: 'S', activeBreakPlannedSeconds: 600, activeBreakIsOverstay: true }),
    ],
    [
      'Overstay on a fresh machine',
      undefined,
      change({ kind: 'Overstay' }),
      entry({ totalBreakSeconds: 0, breakCount: 0, onBreak: true, activeBreakIsOverstay: true }),
    ],
    [
      'Ended clears the running break',
      entry({ onBreak: true, activeBreakStartedUtc: 'S', activeBreakPlannedSeconds: 600, activeBreakIsOverstay: true }),
      change({ kind: 'Ended' }),
      entry({ activeBreakPlannedSeconds: 600 }),
    ],
    ['Ended on a fresh machine', undefined, change({ kind: 'Ended' }), entry({ totalBreakSeconds: 0, breakCount: 0 })],
    [
      'an unknown kind counts as ended',
      entry({ onBreak: true, activeBreakStartedUtc: 'S' }),
      change({ kind: 'Whatever' }),
      entry(),
    ],
  ])('%s', (_name, before, message, after) => {
    expect(applyBreakChange(before, message)).toEqual(after);
  });
});

describe('break notifier', () => {
  let loads: Array<{
    resolve: (map: Map<string, BreakSummaryEntry>) => void;
    reject: (e: Error) => void;
    signal: AbortSignal;
  }>;
  const loadSummary = vi.fn(
    (signal: AbortSignal) =>
      new Promise<Map<string, BreakSummaryEntry>>((resolve, reject) => loads.push({ resolve, reject, signal })),
  );

  beforeEach(() => {
    vi.useFakeTimers();
    loads = [];
    loadSummary.mockClear();
  });

  afterEach(() => {
    vi.useRealTimers();
  });

  const summary = (...entries: BreakSummaryEntry[]) => new Map(entries.map((e) => [e.machineId, e]));

  it('loads the summary at once and then every 60 seconds', async () => {
    const notifier = createBreakNotifier({ loadSummary });
    notifier.start();
    expect(loadSummary).toHaveBeenCalledTimes(1);
    loads[0]?.resolve(summary(entry()));
    await settle();
    expect(notifier.getSnapshot().summaryByVm.get('vm-1')).toEqual(entry());
    await vi.advanceTimersByTimeAsync(59_999);
    expect(loadSummary).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(loadSummary).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(loadSummary).toHaveBeenCalledTimes(3);
  });

  it('replaces the whole map with each answer', async () => {
    const notifier = createBreakNotifier({ loadSummary });
    notifier.start();
    loads[0]?.resolve(summary(entry(), entry({ machineId: 'vm-2' })));
    await settle();
    await vi.advanceTimersByTimeAsync(60_000);
    loads[1]?.resolve(summary(entry({ machineId: 'vm-3' })));
    await settle();
    expect([...notifier.getSnapshot().summaryByVm.keys()]).toEqual(['vm-3']);
  });

  it('keeps the last good map when a load fails', async () => {
    const notifier = createBreakNotifier({ loadSummary });
    notifier.start();
    loads[0]?.resolve(summary(entry()));
    await settle();
    const before = notifier.getSnapshot();
    await vi.advanceTimersByTimeAsync(60_000);
    loads[1]?.reject(new Error('Failed to load the break summary.'));
    await settle();
    expect(notifier.getSnapshot()).toBe(before);
  });

  it('lets only the newest of overlapping loads replace the map', async () => {
    const notifier = createBreakNotifier({ loadSummary });
    notifier.start();
    void notifier.refresh();
    expect(loads[0]?.signal.aborted).toBe(true);
    loads[1]?.resolve(summary(entry({ machineId: 'new' })));
    loads[0]?.resolve(summary(entry({ machineId: 'old' })));
    await settle();
    expect([...notifier.getSnapshot().summaryByVm.keys()]).toEqual(['new']);
  });

  it('on a break change: adds a notice, updates the map at once, then reloads', async () => {
    const notifier = createBreakNotifier({ loadSummary });
    notifier.start();
    loads[0]?.resolve(summary(entry()));
    await settle();
    notifier.notify(change({}));
    const snapshot = notifier.getSnapshot();
    expect(snapshot.toasts.map((t) => [t.id, t.title])).toEqual([[1, 'Break started']]);
    expect(snapshot.summaryByVm.get('vm-1')?.onBreak).toBe(true);
    expect(snapshot.summaryByVm.get('vm-1')?.totalBreakSeconds).toBe(1200);
    expect(loadSummary).toHaveBeenCalledTimes(2);
  });

  it("an ended break adds no notice but clears the machine's break", async () => {
    const notifier = createBreakNotifier({ loadSummary });
    notifier.start();
    loads[0]?.resolve(summary(entry({ onBreak: true })));
    await settle();
    notifier.notify(change({ kind: 'Ended' }));
    expect(notifier.getSnapshot().toasts).toEqual([]);
    expect(notifier.getSnapshot().summaryByVm.get('vm-1')?.onBreak).toBe(false);
  });

  it('keeps four notices at most: a fifth pushes out the oldest', () => {
    const notifier = createBreakNotifier({ loadSummary });
    notifier.start();
    for (let i = 1; i <= 5; i++) notifier.notify(change({ who: `P${i}` }));
    expect(notifier.getSnapshot().toasts.map((t) => t.id)).toEqual([2, 3, 4, 5]);
  });

  it('dismisses each notice 9 seconds after it appeared', async () => {
    const notifier = createBreakNotifier({ loadSummary });
    notifier.start();
    notifier.notify(change({ who: 'A' }));
    await vi.advanceTimersByTimeAsync(4_000);
    notifier.notify(change({ kind: 'Overstay', who: 'B' }));
    await vi.advanceTimersByTimeAsync(4_999);
    expect(notifier.getSnapshot().toasts.map((t) => t.id)).toEqual([1, 2]);
    await vi.advanceTimersByTimeAsync(1);
    expect(notifier.getSnapshot().toasts.map((t) => t.id)).toEqual([2]);
    await vi.advanceTimersByTimeAsync(4_000);
    expect(notifier.getSnapshot().toasts).toEqual([]);
  });

  it('holds the notices while they are being read and lets them run out after release', async () => {
    const notifier = createBreakNotifier({ loadSummary });
    notifier.start();
    notifier.notify(change({ who: 'A' }));
    await vi.advanceTimersByTimeAsync(6_000);
    notifier.hold();
    notifier.notify(change({ who: 'B' }));
    await vi.advanceTimersByTimeAsync(60_000);
    expect(notifier.getSnapshot().toasts.map((t) => t.id)).toEqual([1, 2]);
    notifier.release();
    // A had 3 s left, B all of its 9 s.
    await vi.advanceTimersByTimeAsync(2_999);
    expect(notifier.getSnapshot().toasts.map((t) => t.id)).toEqual([1, 2]);
    await vi.advanceTimersByTimeAsync(1);
    expect(notifier.getSnapshot().toasts.map((t) => t.id)).toEqual([2]);
    await vi.advanceTimersByTimeAsync(6_000);
    expect(notifier.getSnapshot().toasts).toEqual([]);
  });

  it('removes a notice dismissed early and forgets its timer', async () => {
    const notifier = createBreakNotifier({ loadSummary });
    notifier.start();
    notifier.notify(change({}));
    notifier.notify(change({}));
    notifier.dismiss(1);
    expect(notifier.getSnapshot().toasts.map((t) => t.id)).toEqual([2]);
    expect(vi.getTimerCount()).toBe(2); // the minute's load and notice 2
  });

  it('numbers notices on across sign-outs', () => {
    const notifier = createBreakNotifier({ loadSummary });
    notifier.start();
    notifier.notify(change({}));
    notifier.stop();
    notifier.start();
    notifier.notify(change({}));
    expect(notifier.getSnapshot().toasts.map((t) => t.id)).toEqual([2]);
  });

  it('empties the map and the notices on sign-out, stops its timers and drops late answers', async () => {
    const notifier = createBreakNotifier({ loadSummary });
    notifier.start();
    loads[0]?.resolve(summary(entry()));
    await settle();
    notifier.notify(change({}));
    notifier.stop();
    expect(notifier.getSnapshot().summaryByVm.size).toBe(0);
    expect(notifier.getSnapshot().toasts).toEqual([]);
    expect(vi.getTimerCount()).toBe(0);
    loads[1]?.resolve(summary(entry()));
    await settle();
    expect(notifier.getSnapshot().summaryByVm.size).toBe(0);
    await vi.advanceTimersByTimeAsync(120_000);
    expect(loadSummary).toHaveBeenCalledTimes(2);
  });
});
