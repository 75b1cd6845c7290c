import { describe, expect, it } from 'vitest';
import type { LimitDraft } from './time-limit-rules';
import {
  DAILY_TOO_LONG,
  MINUTES_NOT_WHOLE,
  NEW_LIMIT_DRAFT,
  ONCE_TOO_LONG,
  TARGET_MISSING,
  checkDraft,
  displayName,
  durationText,
  formHint,
  usageColour,
  usagePercent,
} from './time-limit-rules';
import { limitStatus, rule } from './time-limits-fixtures';

const draft = (over: Partial<LimitDraft>): LimitDraft => ({ ...NEW_LIMIT_DRAFT, target: 'www.youtube.com', ...over });

describe('checking the time-limit form', () => {
  it.each([
    ['a blank target', { target: '   ' }, TARGET_MISSING],
    ['an empty target before bad minutes', { target: '', minutes: '0' }, TARGET_MISSING],
    ['0 minutes', { minutes: '0' }, MINUTES_NOT_WHOLE],
    ['1.5 minutes', { minutes: '1.5' }, MINUTES_NOT_WHOLE],
    ['no minutes', { minutes: '' }, MINUTES_NOT_WHOLE],
    ['blank minutes', { minutes: '  ' }, MINUTES_NOT_WHOLE],
    ['negative minutes', { minutes: '-5' }, MINUTES_NOT_WHOLE],
    ['words for minutes', { minutes: 'ten' }, MINUTES_NOT_WHOLE],
    ['1441 minutes every day', { minutes: '1441', repeat: 'Daily' }, DAILY_TOO_LONG],
    ['bad minutes before the daily cap', { minutes: '1441.5', repeat: 'Daily' }, MINUTES_NOT_WHOLE],
    ['43201 minutes one time', { minutes: '43201', repeat: 'Once' }, ONCE_TOO_LONG],
  ] as const)('refuses %s', (_what, over, message) => {
    expect(checkDraft(draft(over))).toEqual({ ok: false, message });
  });

  it.each([
    ['1 minute every day', { minutes: '1', repeat: 'Daily' }, 1],
    ['1440 minutes every day', { minutes: '1440', repeat: 'Daily' }, 1440],
    ['1441 minutes one time', { minutes: '1441', repeat: 'Once' }, 1441],
    ['43200 minutes one time', { minutes: '43200', repeat: 'Once' }, 43200],
  ] as const)('accepts %s', (_what, over, minutes) => {
    const checked = checkDraft(draft(over));
    expect(checked.ok && checked.request.allowanceMinutes).toBe(minutes);
  });

  it.each([
    [
      'trims both texts',
      { kind: 'Website', target: '  mail.google.com ', label: ' Gmail ' },
      'mail.google.com',
      'Gmail',
    ],
    ['sends no label when it is blank', { kind: 'App', target: 'steam', label: '   ' }, 'steam', null],
  ] as const)('%s', (_what, over, target, label) => {
    const checked = checkDraft(draft(over));
    expect(checked).toEqual({
      ok: true,
      request: { kind: over.kind, target, label, allowanceMinutes: 10, repeat: 'Daily' },
    });
  });

  it('starts a new limit as a website, empty, 10 minutes every day', () => {
    expect(NEW_LIMIT_DRAFT).toEqual({ kind: 'Website', target: '', label: '', minutes: '10', repeat: 'Daily' });
  });
});

describe('the texts of a time limit', () => {
  it.each([
    [0, '0 s'],
    [-20, '0 s'],
    [59, '59 s'],
    [59.6, '1 min'],
    [60, '1 min'],
    [3599, '59 min'],
    [3600, '1 h'],
    [3660, '1 h 1 min'],
    [7199, '1 h 59 min'],
    [86400, '24 h'],
  ])('%s seconds read "%s"', (seconds, text) => {
    expect(durationText(seconds)).toBe(text);
  });

  it.each([
    [{ label: 'Gmail', target: 'mail.google.com' }, 'Gmail (mail.google.com)'],
    [{ label: null, target: 'steam' }, 'steam'],
    [{ label: '', target: 'steam' }, 'steam'],
  ])('%o is named "%s"', (named, text) => {
    expect(displayName(named)).toBe(text);
  });

  it.each([
    ['Daily', 'The time comes back every day at midnight (US Eastern).'],
    ['Once', 'Once the time is used, it stays blocked until you restart the limit or give more time.'],
  ] as const)('the %s hint ends with what counts', (repeat, start) => {
    expect(formHint(repeat)).toBe(
      `${start} Only time it is in front of the employee, with the computer in use, counts.`,
    );
  });
});

describe('the usage bar', () => {
  it.each([
    [0, 3600, 0],
    [900, 3600, 25],
    [3600, 3600, 100],
    [5000, 3600, 100],
    [0, 0, 100],
    [10, 0, 100],
  ])('%i s used of %i s fills %i %%', (secondsUsed, allowanceSeconds, percent) => {
    expect(usagePercent({ secondsUsed, allowanceSeconds })).toBe(percent);
  });

  it.each([
    ['an off rule, even when used up', { rule: rule({ enabled: false }), exhausted: true, secondsUsed: 3600 }, 'gray3'],
    ['a used-up rule', { exhausted: true, secondsUsed: 3600, remainingSeconds: 0 }, 'red'],
    ['80 %', { secondsUsed: 2880 }, 'amber'],
    ['just under 80 %', { secondsUsed: 2879 }, 'blue'],
    ['a little use', { secondsUsed: 60 }, 'blue'],
    ['a zero allowance not yet marked used up', { allowanceSeconds: 0, secondsUsed: 0 }, 'amber'],
  ] as const)('%s is %s', (_what, over, colour) => {
    expect(usageColour(limitStatus(over))).toBe(colour);
  });
});
