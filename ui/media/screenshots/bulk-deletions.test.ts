import { describe, expect, it } from 'vitest';
import { plainText } from '../../core/format/names-in-text';
import {
  screenshotDeletion,
  deletedNotice,
  dialogFacts,
  explanation,
  jobCompletedNotice,
  jobFailedNotice,
  type BulkControl,
} from './bulk-deletions';
import { longDate } from './date-range';
import { inTimeZone } from '../../core/testing/time-zone';

inTimeZone('Europe/Berlin');

const D1 = longDate('2026-12-01');
const D3 = longDate('2026-12-03');

describe('what each deletion control sends and asks', () => {
  it.each<[string, BulkControl, object, string, [string, string]]>([
    [
      'everything of the employee',
      { kind: 'employee' },
      { vmId: 'vm-1', scope: 'all screenshots for Ada Lovelace' },
      'Delete all screenshots for Ada Lovelace',
      ['Scope', 'Every screenshot'],
    ],
    [
      'a range of days',
      { kind: 'range', from: '2026-12-01', to: '2026-12-03' },
      { vmId: 'vm-1', fromUtc: '2026-11-30T23:00:00.000Z', toUtc: '2026-12-03T23:00:00.000Z', scope: `${D1} – ${D3}` },
      'Delete screenshots in this date range',
      ['Dates', `${D1} – ${D3}`],
    ],
    [
      'a range of one day names it once',
      { kind: 'range', from: '2026-12-01', to: '2026-12-01' },
      { vmId: 'vm-1', fromUtc: '2026-11-30T23:00:00.000Z', toUtc: '2026-12-01T23:00:00.000Z', scope: `${D1} – ${D1}` },
      'Delete screenshots in this date range',
      ['Dates', D1],
    ],
    [
      'one day',
      { kind: 'day', date: '2026-12-03' },
      { vmId: 'vm-1', fromUtc: '2026-12-02T23:00:00.000Z', toUtc: '2026-12-03T23:00:00.000Z', scope: D3 },
      `Delete all screenshots from ${D3}`,
      ['Day', D3],
    ],
    [
      'one selected',
      { kind: 'selected', ids: ['s1'] },
      { vmId: 'vm-1', ids: ['s1'], scope: '1 selected' },
      'Delete 1 selected screenshot',
      ['Scope', '1 selected'],
    ],
    [
      'several selected',
      { kind: 'selected', ids: ['s1', 's2', 's3'] },
      { vmId: 'vm-1', ids: ['s1', 's2', 's3'], scope: '3 selected' },
      'Delete 3 selected screenshots',
      ['Scope', '3 selected'],
    ],
  ])('%s', (_name, control, scope, title, [label, value]) => {
    const deletion = screenshotDeletion('vm-1', 'Ada Lovelace', control);
    expect(deletion?.scope).toEqual(scope);
    expect(plainText(deletion?.title ?? [])).toBe(title);
    expect(deletion?.scopeFact).toEqual({ label, value });
  });

  it('isolates the employee name in the title', () => {
    const deletion = screenshotDeletion('vm-1', 'Ada', { kind: 'employee' });
    expect(deletion?.title).toContainEqual({ name: 'Ada' });
  });

  it.each([
    ['From after To', { kind: 'range', from: '2026-12-03', to: '2026-12-01' }],
    ['a range missing To', { kind: 'range', from: '2026-12-03', to: '' }],
    ['a day that is no date', { kind: 'day', date: '' }],
  ] as const)('%s starts nothing', (_name, control) => {
    expect(screenshotDeletion('vm-1', 'Ada', control)).toBeNull();
  });
});

describe("the dialog's words", () => {
  it.each([
    ['an exact size', false, 'Storage freed', '1.5 MB'],
    ['an estimate', true, 'Storage freed', '≈ 1.5 MB'],
  ])('facts follow the scope with %s', (_name, estimated, label, size) => {
    const deletion = screenshotDeletion('vm-1', 'Ada', { kind: 'employee' });
    if (!deletion) throw new Error('no deletion');
    expect(dialogFacts(deletion, 'Ada', { count: 1234, bytes: 1.5 * 1024 * 1024, bytesEstimated: estimated })).toEqual([
      { label: 'Scope', value: 'Every screenshot' },
      { label: 'Employee', value: 'Ada' },
      { label: 'Screenshots', value: '1,234' },
      { label, value: size },
    ]);
  });

  it.each([
    [200, false],
    [201, true],
  ])('a count of %i mentions the background: %s', (count, background) => {
    expect(explanation(count).endsWith(' This many are deleted in the background with progress shown here.')).toBe(
      background,
    );
    expect(explanation(count)).toMatch(/^The screenshot images are permanently deleted\./);
  });
});

describe('the notices after a deletion', () => {
  it.each([
    [1, 0, 'Deleted 1 screenshot.'],
    [3, 2048, 'Deleted 3 screenshots · 2.0 KB freed.'],
    [1200, 5 * 1024 ** 3, 'Deleted 1,200 screenshots · 5.0 GB freed.'],
  ])('%i deleted at once with %j bytes', (count, bytes, text) => {
    expect(deletedNotice(count, bytes)).toBe(text);
  });

  it.each([
    [() => jobCompletedNotice(450, 3 * 1024 * 1024), 'Deleted 450 screenshots · 3.0 MB freed.'],
    [
      () => jobFailedNotice(120, 'disk full'),
      'The background deletion stopped after 120 screenshots: disk full. You can run it again.',
    ],
    [
      () => jobFailedNotice(0, null),
      'The background deletion stopped after 0 screenshots: unknown error. You can run it again.',
    ],
  ])('a background job ends with %#', (notice, text) => {
    expect(notice()).toBe(text);
  });
});
