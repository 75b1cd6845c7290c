import { describe, expect, it } from 'vitest';
import { formatInstant } from '../../core/local-date-time';
import type { CleanupRun, RetentionOverview, RetentionPolicy } from './api';
import {
  badgeText,
  canSavePolicy,
  draftHours,
  draftOf,
  policyInformation,
  queuedRemovals,
  savedNotice,
  storedLine,
  type PolicyDraft,
} from './retention-rules';

const policy = (over: Partial<RetentionPolicy> = {}): RetentionPolicy => ({
  enabled: true,
  hours: 720,
  isDefault: false,
  updatedUtc: '2026-12-01T09:30:00Z',
  ...over,
});

const overview = (over: Partial<RetentionOverview> = {}): RetentionOverview => ({
  recordings: policy({ enabled: false, hours: 168 }),
  screenshots: policy({ enabled: true, hours: 144 }),
  recordingStorage: { count: 40, bytes: 5 * 1024 * 1024 },
  screenshotStorage: { count: 1234, bytes: 3 * 1024 ** 3 },
  lastRecordingsRun: null,
  lastScreenshotsRun: null,
  sweepIntervalMinutes: 60,
  pendingStorageDeletions: 0,
  pendingStorageBytes: 0,
  failingStorageDeletions: 0,
  ...over,
});

const custom = (customNumber: string, customUnit: 'hours' | 'days'): PolicyDraft => ({
  enabled: true,
  choice: 'custom',
  customNumber,
  customUnit,
});

describe('the editor starts from the policy', () => {
  it.each([
    [144, 144, '6', 'days'],
    [24, 24, '1', 'days'],
    [2160, 2160, '90', 'days'],
    [100, 'custom', '100', 'hours'],
    [96, 'custom', '4', 'days'],
    [1, 'custom', '1', 'hours'],
    [87_600, 'custom', '3650', 'days'],
  ] as const)('%i hours: choice %s, custom %s %s', (hours, choice, customNumber, customUnit) => {
    expect(draftOf(policy({ hours, enabled: false }))).toEqual({ enabled: false, choice, customNumber, customUnit });
  });
});

describe('the period of a draft', () => {
  it.each([
    ['a preset', { ...custom('', 'hours'), choice: 336 }, 336],
    ['custom hours', custom('100', 'hours'), 100],
    ['custom days', custom('4', 'days'), 96],
    ['the most: 3,650 days', custom('3650', 'days'), 87_600],
    ['the most in hours', custom('87600', 'hours'), 87_600],
    ['a part of an hour is rounded', custom('2.4', 'hours'), 2],
    ['half a day more', custom('1.5', 'days'), 36],
    ['0 is not a period', custom('0', 'days'), null],
    ['3,651 days are too long', custom('3651', 'days'), null],
    ['87,601 hours are too long', custom('87601', 'hours'), null],
    ['below 1', custom('0.6', 'hours'), null],
    ['nothing typed', custom('', 'hours'), null],
    ['not a number', custom('abc', 'days'), null],
    ['negative', custom('-3', 'days'), null],
  ] as const)('%s', (_name, draft, hours) => {
    expect(draftHours(draft as PolicyDraft)).toBe(hours);
  });
});

describe('when a policy may be saved', () => {
  const stored = policy({ enabled: true, hours: 144, isDefault: false });
  it.each([
    ['unchanged, not the default', stored, draftOf(stored), false],
    ['unchanged default: saving makes it explicit', { ...stored, isDefault: true }, draftOf(stored), true],
    ['switched off', stored, { ...draftOf(stored), enabled: false }, true],
    ['another preset', stored, { ...draftOf(stored), choice: 168 }, true],
    ['the same period typed as custom', stored, custom('6', 'days'), false],
    ['another custom period', stored, custom('100', 'hours'), true],
    ['custom 0', stored, custom('0', 'hours'), false],
    ['custom 3,651 days, even on a default', { ...stored, isDefault: true }, custom('3651', 'days'), false],
  ] as const)('%s: %s', (_name, current, draft, allowed) => {
    expect(canSavePolicy(draft as PolicyDraft, current)).toBe(allowed);
  });
});

describe('texts', () => {
  it.each([
    [
      'screenshots',
      true,
      144,
      'Saved. Screenshots older than 6 days are removed from the server once an admin computer has saved them.',
    ],
    [
      'recordings',
      true,
      100,
      'Saved. Recordings older than 100 hours are removed from the server once an admin computer has saved them.',
    ],
    ['recordings', false, 24, 'Saved. Automatic deletion of recordings is off.'],
  ] as const)('the saved notice of %s, on %s, %i hours', (kind, enabled, hours, text) => {
    expect(savedNotice(kind, enabled, hours)).toBe(text);
  });

  const CLEANUP =
    'Cleanup runs every 60 minutes and removes both the record and the stored file — but only files already saved to an admin computer by the VarnelTeam desktop app. Anything not yet saved stays on the server.';
  const run = (over: Partial<CleanupRun> = {}): CleanupRun => ({
    utc: '2026-12-15T08:00:00Z',
    removed: 1234,
    bytes: 2 * 1024 * 1024,
    ...over,
  });
  const changed = formatInstant('2026-12-01T09:30:00Z');
  const cleaned = formatInstant('2026-12-15T08:00:00Z');
  it.each([
    [
      'the default, never cleaned',
      policy({ isDefault: true }),
      null,
      `Using the default policy. No cleanup has run yet. ${CLEANUP}`,
    ],
    [
      'changed, cleaned with bytes',
      policy(),
      run(),
      `Last changed ${changed}. Last cleanup ${cleaned}: 1,234 removed (2.0 MB). ${CLEANUP}`,
    ],
    [
      'changed, cleaned without bytes',
      policy(),
      run({ removed: 0, bytes: 0 }),
      `Last changed ${changed}. Last cleanup ${cleaned}: 0 removed. ${CLEANUP}`,
    ],
    ['no change time known', policy({ updatedUtc: null }), null, `No cleanup has run yet. ${CLEANUP}`],
  ] as const)('the information of a policy: %s', (_name, current, lastRun, text) => {
    expect(policyInformation(current, lastRun, 60)).toBe(text);
  });

  it.each([
    ['nothing queued', 0, 0, 0, null],
    ['queued', 3, 3 * 1024 * 1024, 0, { text: '3 stored file(s) (3.0 MB) are queued for removal', failing: null }],
    [
      'some failing',
      1500,
      2048,
      2,
      {
        text: '1,500 stored file(s) (2.0 KB) are queued for removal',
        failing: '; 2 failed and will be retried automatically.',
      },
    ],
  ] as const)('the queued removals: %s', (_name, pending, bytes, failing, line) => {
    expect(
      queuedRemovals(
        overview({ pendingStorageDeletions: pending, pendingStorageBytes: bytes, failingStorageDeletions: failing }),
      ),
    ).toEqual(line);
  });

  it.each([
    ['screenshots', null, 'Retention…'],
    ['screenshots', overview(), 'Auto delete after 6 days'],
    ['recordings', overview(), 'Auto delete off'],
    ['recordings', overview({ recordings: policy({ hours: 48 }) }), 'Auto delete after 48 hours'],
    ['recordings', overview({ recordings: policy({ hours: 100 }) }), 'Auto delete after 100 hours'],
  ] as const)('the badge of %s', (kind, current, text) => {
    expect(badgeText(kind, current)).toBe(text);
  });

  it('the stored line groups the count and formats the size', () => {
    expect(storedLine({ count: 1234, bytes: 3 * 1024 ** 3 })).toBe('1,234 stored · 3.0 GB');
  });
});
