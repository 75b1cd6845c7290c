// The screenshot deletions that go through the count-then-delete flow: what
// each control sends, and the dialog's and the notices' words.
import { formatBytes } from '../../core/format/bytes';
import { formatCount } from '../../core/format/numbers';
import { withNames, type RunningText } from '../../core/format/names-in-text';
import type { DialogFact } from '../../core/views/destructive-confirm-dialog';
import type { DeletionPreview, DeletionScope } from '../retention/api';
import { appliedRange, dayRange, longDate } from './date-range';

export type BulkControl =
  | { kind: 'employee' }
  | { kind: 'range'; from: string; to: string }
  | { kind: 'day'; date: string }
  | { kind: 'selected'; ids: readonly string[] };

export interface ScreenshotDeletion {
  /** What the service counts and then deletes; `scope` is the words it keeps for the job. */
  scope: DeletionScope;
  title: RunningText;
  /** The first fact, naming what is deleted. */
  scopeFact: DialogFact;
}

/** The range's words: one long date, or "{From} – {To}". */
function rangeWords(from: string, to: string): string {
  return from === to ? longDate(from) : `${longDate(from)} – ${longDate(to)}`;
}

/** The deletion a control starts; none when its dates do not make a range. */
export function screenshotDeletion(vmId: string, employee: string, control: BulkControl): ScreenshotDeletion | null {
  switch (control.kind) {
    case 'employee':
      return {
        scope: { vmId, scope: `all screenshots for ${employee}` },
        title: withNames`Delete all screenshots for ${employee}`,
        scopeFact: { label: 'Scope', value: 'Every screenshot' },
      };
    case 'range': {
      const range = appliedRange(control.from, control.to);
      if (range === null) return null;
      return {
        scope: { vmId, ...range, scope: `${longDate(control.from)} – ${longDate(control.to)}` },
        title: ['Delete screenshots in this date range'],
        scopeFact: { label: 'Dates', value: rangeWords(control.from, control.to) },
      };
    }
    case 'day': {
      const range = dayRange(control.date);
      if (range === null) return null;
      const day = longDate(control.date);
      return {
        scope: { vmId, ...range, scope: day },
        title: [`Delete all screenshots from ${day}`],
        scopeFact: { label: 'Day', value: day },
      };
    }
    case 'selected': {
      const n = control.ids.length;
      const selected = `${formatCount(n)} selected`;
      return {
        scope: { vmId, ids: [...control.ids], scope: selected },
        title: [`Delete ${selected} ${n === 1 ? 'screenshot' : 'screenshots'}`],
        scopeFact: { label: 'Scope', value: selected },
      };
    }
  }
}

/** The facts after the scope: who, how many and the space freed. */
export function dialogFacts(
  deletion: ScreenshotDeletion,
  employee: string,
  preview: Pick<DeletionPreview, 'count' | 'bytes' | 'bytesEstimated'>,
): DialogFact[] {
  return [
    deletion.scopeFact,
    { label: 'Employee', value: employee },
    { label: 'Screenshots', value: formatCount(preview.count) },
    { label: 'Storage freed', value: `${preview.bytesEstimated ? '≈ ' : ''}${formatBytes(preview.bytes)}` },
  ];
}

export const BACKGROUND_THRESHOLD = 200;

export function explanation(count: number): string {
  const base =
    'The screenshot images are permanently deleted. The activity records they belonged to (application, time, category) are kept. This cannot be undone. Screenshots uploaded after you opened this dialog are not included.';
  return count > BACKGROUND_THRESHOLD
    ? `${base} This many are deleted in the background with progress shown here.`
    : base;
}

export const COUNT_FAILED = 'Could not count the screenshots.';
export const NOTHING_TO_DELETE = 'There are no screenshots to delete there.';

/** "Deleted 3 screenshots · 1.2 MB freed."; no size when the service reported none. */
export function deletedNotice(count: number, bytes: number): string {
  const freed = bytes > 0 ? ` · ${formatBytes(bytes)} freed` : '';
  return `Deleted ${formatCount(count)} ${count === 1 ? 'screenshot' : 'screenshots'}${freed}.`;
}

export function jobCompletedNotice(processedItems: number, bytesFreed: number): string {
  return `Deleted ${formatCount(processedItems)} screenshots · ${formatBytes(bytesFreed)} freed.`;
}

export function jobFailedNotice(processedItems: number, error: string | null): string {
  return `The background deletion stopped after ${formatCount(processedItems)} screenshots: ${error ?? 'unknown error'}. You can run it again.`;
}
