import { describe, expect, it } from 'vitest';
import type { PostureControl, SecurityPosture, SecurityViolation } from './api';
import { controlState, postureSentence } from './posture-rules';
import {
  localTime,
  lockedLine,
  lockoutOffLine,
  remainingText,
  severityBadge,
  violationType,
  whoText,
} from './violation-rules';

const NOW = new Date('2026-05-04T10:00:00Z');
const later = (minutes: number) => new Date(NOW.getTime() + minutes * 60000).toISOString();

function violation(over: Partial<SecurityViolation> = {}): SecurityViolation {
  return {
    id: 'v1',
    virtualMachineId: 'vm-a',
    type: 'TamperAttempt',
    severity: 'High',
    source: 'Agent',
    policyLabel: null,
    detail: null,
    targetUrl: null,
    targetApplication: null,
    employeeName: 'Ada Byron',
    windowsUser: 'CONTOSO\\Ada',
    detectedUtc: '2026-05-04T09:00:00Z',
    clearedUtc: null,
    lockoutInEffect: false,
    requiresLockout: false,
    violationLockoutEnabled: true,
    autoClearUtc: null,
    screenshotRef: null,
    ...over,
  };
}

describe('time left on an auto-release', () => {
  it.each<[string, string, string]>([
    ['90 minutes', later(90), `1h 30m (${localTime(later(90))})`],
    ['59.6 minutes rounds up to an hour', later(59.6), `1h 0m (${localTime(later(59.6))})`],
    ['59.4 minutes', later(59.4), `59m (${localTime(later(59.4))})`],
    ['due now', later(0), 'releasing…'],
    ['past', later(-5), 'releasing…'],
    ['not a date', 'soon', 'soon'],
  ])('%s', (_name, autoClearUtc, expected) => {
    expect(remainingText(autoClearUtc, NOW)).toBe(expected);
  });
});

describe('the red lock line', () => {
  it.each<[string, SecurityViolation[], string | null]>([
    ['no locks', [violation()], null],
    ['one lock', [violation({ lockoutInEffect: true })], '1 machine is showing a lockout notice right now.'],
    [
      'two locks on one machine count once',
      [violation({ lockoutInEffect: true }), violation({ id: 'v2', lockoutInEffect: true })],
      '1 machine is showing a lockout notice right now.',
    ],
    [
      'locks on two machines',
      [violation({ lockoutInEffect: true }), violation({ id: 'v2', virtualMachineId: 'vm-b', lockoutInEffect: true })],
      '2 machines are showing a lockout notice right now.',
    ],
    ['a cleared lock does not count', [violation({ lockoutInEffect: true, clearedUtc: '2026-05-04T09:30:00Z' })], null],
  ])('%s', (_name, list, expected) => {
    expect(lockedLine(list)).toBe(expected);
  });
});

describe('the amber lockout-off line', () => {
  const off = { requiresLockout: true, violationLockoutEnabled: false };
  it.each<[string, SecurityViolation[], string | null]>([
    ['lockout on', [violation({ requiresLockout: true })], null],
    [
      'one',
      [violation(off)],
      '1 violation would show a full-screen notice, but Violation lockout is switched off for that machine.',
    ],
    [
      'two on one machine count as two',
      [violation(off), violation({ ...off, id: 'v2' })],
      '2 violations would show a full-screen notice, but Violation lockout is switched off for those machines.',
    ],
    ['once cleared, none', [violation({ ...off, clearedUtc: '2026-05-04T09:30:00Z' })], null],
  ])('%s', (_name, list, expected) => {
    expect(lockoutOffLine(list)).toBe(expected);
  });
});

describe('labels and badges', () => {
  it.each<[string, string, string]>([
    ['TamperAttempt', 'Tamper attempt', 'red'],
    ['GitHubUnapproved', 'Unapproved GitHub', 'amber'],
    ['PolicyBlocked', 'Policy block', 'grey'],
    ['SomethingNew', 'SomethingNew', 'grey'],
    ['toString', 'toString', 'grey'],
  ])('type %s', (type, label, tone) => {
    expect(violationType(type)).toEqual({ label, tone });
  });

  it.each<[string | null, { label: string; tone: string } | null]>([
    ['Low', null],
    ['Informational', null],
    [null, null],
    ['Medium', { label: 'MEDIUM', tone: 'amber' }],
    ['Critical', { label: 'CRITICAL', tone: 'red' }],
    ['Weird', { label: 'WEIRD', tone: 'grey' }],
  ])('severity %s', (severity, badge) => {
    expect(severityBadge(severity)).toEqual(badge);
  });

  it.each<[Partial<SecurityViolation>, string]>([
    [{}, 'Ada Byron'],
    [{ employeeName: null }, 'CONTOSO\\Ada'],
    [{ employeeName: null, windowsUser: null }, 'Unidentified user'],
  ])('who %#', (over, expected) => {
    expect(whoText(violation(over))).toBe(expected);
  });
});

describe('posture', () => {
  const control = (state: string): PostureControl => ({ key: state, label: state, state, summary: '', facts: [] });
  const posture = (states: string[]): SecurityPosture => ({
    enforcedCount: states.filter((s) => s === 'Enforced').length,
    totalCount: states.length,
    generatedUtc: NOW.toISOString(),
    controls: states.map(control),
  });

  it.each<[string, string[], string]>([
    ['all enforced', ['Enforced', 'Enforced'], 'Every control below is implemented and verified.'],
    ['one unknown', ['Enforced', 'Mystery'], '1 control is partial, absent or unverified. Each one is named below.'],
    [
      'two not enforced',
      ['Partial', 'NotImplemented'],
      '2 controls are partial, absent or unverified. Each one is named below.',
    ],
  ])('%s', (_name, states, expected) => {
    expect(postureSentence(posture(states))).toBe(expected);
  });

  it.each<[string, string, string]>([
    ['Enforced', 'ENFORCED', 'green'],
    ['Partial', 'PARTIAL', 'amber'],
    ['NotImplemented', 'NOT IMPLEMENTED', 'red'],
    ['Mystery', 'UNVERIFIED', 'grey'],
  ])('state %s', (state, label, tone) => {
    expect(controlState(state)).toEqual({ label, tone });
  });
});
