import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { startUnreadPoll, UNREAD_POLL_MS } from './unread-poll';

type Answer = number | null | Error;

function rig(answers: Answer[], hidden = false) {
  const state = { hidden, asked: 0, counts: [] as number[], gone: 0 };
  let visible: (() => void) | null = null;
  const stop = startUnreadPoll({
    ask: async () => {
      const answer = answers[Math.min(state.asked, answers.length - 1)] as Answer;
      state.asked++;
      if (answer instanceof Error) throw answer;
      return answer;
    },
    onCount: (n) => state.counts.push(n),
    onGone: () => state.gone++,
    isHidden: () => state.hidden,
    onVisible: (listener) => {
      visible = listener;
      return () => (visible = null);
    },
  });
  return { state, stop, showPage: () => visible?.(), subscribed: () => visible !== null };
}

const settle = () => vi.advanceTimersByTimeAsync(0);

describe('the unread poll', () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it.each([
    ['counts at once and every 30 seconds', [2, 5, 100], 2, [2, 5, 100]],
    ['keeps the last count through a failure', [3, new Error('down'), 4], 2, [3, 4]],
  ])('%s', async (_name, answers, periods, counts) => {
    const r = rig(answers);
    await settle();
    for (let i = 0; i < periods; i++) await vi.advanceTimersByTimeAsync(UNREAD_POLL_MS);
    expect(r.state.counts).toEqual(counts);
    expect(r.state.asked).toBe(periods + 1);
    r.stop();
  });

  it('a service without messaging sets the count to 0 and stops for good', async () => {
    const r = rig([4, null]);
    await settle();
    await vi.advanceTimersByTimeAsync(UNREAD_POLL_MS);
    expect(r.state.counts).toEqual([4, 0]);
    expect(r.state.gone).toBe(1);
    expect(r.subscribed()).toBe(false);
    await vi.advanceTimersByTimeAsync(UNREAD_POLL_MS * 5);
    r.showPage();
    expect(r.state.asked).toBe(2);
  });

  it('skips rounds while the page is hidden and asks again when it shows', async () => {
    const r = rig([1], true);
    await vi.advanceTimersByTimeAsync(UNREAD_POLL_MS * 3);
    expect(r.state.asked).toBe(0);
    r.state.hidden = false;
    r.showPage();
    await settle();
    expect(r.state.asked).toBe(1);
    expect(r.state.counts).toEqual([1]);
    r.stop();
  });

  it('asks nothing after it is stopped and drops a late answer', async () => {
    let answer!: (n: number) => void;
    const counts: number[] = [];
    const stop = startUnreadPoll({
      ask: () => new Promise<number>((resolve) => (answer = resolve)),
      onCount: (n) => counts.push(n),
      onGone: () => undefined,
      isHidden: () => false,
      onVisible: () => () => undefined,
    });
    stop();
    answer(9);
    await settle();
    await vi.advanceTimersByTimeAsync(UNREAD_POLL_MS * 2);
    expect(counts).toEqual([]);
  });
});
