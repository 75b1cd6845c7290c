import { describe, expect, it } from 'vitest';
import type { BreakRecord } from '../api';
import { bellFace, workspaceNotifications, type WorkspaceNotification } from './notification-rules';

const START = '2026-12-16T10:00:00Z';
const at = (seconds: number) => Date.parse(START) + seconds * 1000;
const onBreak = (planned = 900): BreakRecord => ({
  startedUtc: START,
  endedUtc: null,
  plannedDurationSeconds: planned,
});

describe('status notifications', () => {
  it.each([
    ['nothing at all', 0, null, at(0), []],
    [
      'one unread reply',
      1,
      null,
      at(0),
      [{ id: 'messages', title: '1 new reply from your administrators', tab: 'messages', urgent: true }],
    ],
    [
      'several unread replies',
      3,
      null,
      at(0),
      [{ id: 'messages', title: '3 new replies from your administrators', tab: 'messages', urgent: true }],
    ],
    [
      'a break within its plan',
      0,
      onBreak(),
      at(125),
      [
        {
          id: 'break',
          title: 'You are on a break',
          detail: '2m 5s of 15 min · screen keeps recording',
          tab: 'schedule',
          urgent: false,
        },
      ],
    ],
    [
      'a break over its plan',
      0,
      onBreak(300),
      at(3725),
      [
        {
          id: 'break',
          title: 'Your break is over its planned time',
          detail: '1h 2m so far · planned 5 min. Open Schedule to end it.',
          urgent: true,
        },
      ],
    ],
    [
      'a break whose start lies ahead of the clock',
      0,
      onBreak(),
      at(-30),
      [{ title: 'You are on a break', detail: '0s of 15 min · screen keeps recording' }],
    ],
    ['an ended break', 0, { ...onBreak(), endedUtc: '2026-12-16T10:05:00Z' }, at(3600), []],
    ['replies and a break, replies first', 2, onBreak(), at(10), [{ id: 'messages' }, { id: 'break' }]],
  ] as [string, number, BreakRecord | null, number, Partial<WorkspaceNotification>[]][])(
    '%s',
    (_name, unread, breakRecord, nowMs, expected) => {
      const items = workspaceNotifications({ unread, breakRecord, nowMs });
      expect(items).toHaveLength(expected.length);
      expected.forEach((want, i) => expect(items[i]).toMatchObject(want));
    },
  );

  it('reads the plan from the chosen length when the record states none', () => {
    const record: BreakRecord = { startedUtc: START, endedUtc: null, plannedDurationSeconds: null };
    expect(
      workspaceNotifications({ unread: 0, breakRecord: record, nowMs: at(600), chosenMinutes: 5 })[0],
    ).toMatchObject({ urgent: true, detail: '10m 0s so far · planned 5 min. Open Schedule to end it.' });
  });
});

describe('the status bell', () => {
  const item = (urgent: boolean): WorkspaceNotification => ({
    id: 'x',
    title: 't',
    detail: 'd',
    tab: 'schedule',
    urgent,
  });

  it.each([
    ['no items', [], { count: null, dot: false, name: 'Status' }],
    ['one quiet item', [item(false)], { count: null, dot: true, name: 'Status, 1 update' }],
    ['two quiet items', [item(false), item(false)], { count: null, dot: true, name: 'Status, 2 updates' }],
    ['one urgent of two', [item(true), item(false)], { count: 1, dot: false, name: 'Status, 1 needs attention' }],
    ['two urgent', [item(true), item(true)], { count: 2, dot: false, name: 'Status, 2 needs attention' }],
  ])('%s', (_name, items, expected) => {
    expect(bellFace(items)).toEqual(expected);
  });
});
