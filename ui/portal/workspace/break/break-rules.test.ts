import { describe, expect, it } from 'vitest';
import type { BreakRecord } from '../api';
import { breakTimerView, elapsedSeconds, isOnBreak, plannedSeconds } from './break-rules';

const START = '2026-12-16T10:00:00Z';
const at = (seconds: number) => Date.parse(START) + seconds * 1000;
const running = (planned: number | null = 900): BreakRecord => ({
  startedUtc: START,
  endedUtc: null,
  plannedDurationSeconds: planned,
});

describe('whether a record is a break', () => {
  it.each([
    ['no record', null, false],
    ['a running record', running(), true],
    ['an ended record', { ...running(), endedUtc: '2026-12-16T10:05:00Z' }, false],
    ['an empty end', { ...running(), endedUtc: '' }, true],
  ])('%s', (_name, record, expected) => {
    expect(isOnBreak(record)).toBe(expected);
  });
});

describe('the break timer', () => {
  it.each([
    ['just started', 0, 900, '00:00:00', false, 0, 'of 15 min · screen keeps recording'],
    ['half way', 450, 900, '00:07:30', false, 0.5, 'of 15 min · screen keeps recording'],
    ['exactly at the plan', 900, 900, '00:15:00', false, 1, 'of 15 min · screen keeps recording'],
    ['a second over', 901, 900, '00:15:01', true, 1, 'Over your planned 15 min · screen keeps recording'],
    [
      'an hour over a 5 minute plan',
      3900,
      300,
      '01:05:00',
      true,
      1,
      'Over your planned 5 min · screen keeps recording',
    ],
    ['a plan of 90 seconds', 10, 90, '00:00:10', false, 10 / 90, 'of 2 min · screen keeps recording'],
  ])('%s', (_name, elapsed, planned, timer, over, fill, line) => {
    const view = breakTimerView(elapsed, planned);
    expect(view).toEqual({ timer, over, fill, line });
  });

  it.each([
    ['after the start', at(75), 75],
    ['before the start (a clock behind the service)', at(-40), 0],
    ['in the same second', at(0.9), 0],
  ])('counts elapsed seconds %s', (_name, now, expected) => {
    expect(elapsedSeconds(running(), now)).toBe(expected);
  });

  it.each([
    ['the record states its plan', running(1800), 15, 1800],
    ['the record states none: the chosen length', running(null), 30, 1800],
  ])('planned length when %s', (_name, record, chosen, expected) => {
    expect(plannedSeconds(record, chosen)).toBe(expected);
  });
});
