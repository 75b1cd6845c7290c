import { describe, expect, it } from 'vitest';
import {
  bulkDeletedNotice,
  bulkExplanation,
  jobCompletedNotice,
  jobFailedNotice,
  oneDeletedNotice,
  selectedTitle,
} from './recording-deletion-texts';

const MB = 1024 * 1024;
const BASE =
  'recordings and their video files are permanently deleted. This cannot be undone. Recordings uploaded after you opened this dialog are not included.';
const BACKGROUND = ' This many are deleted in the background; you can keep working while it runs.';

describe('what the recordings list says around deletions', () => {
  it.each([
    [1, 'Delete 1 selected recording'],
    [2, 'Delete 2 selected recordings'],
    [100, 'Delete 100 selected recordings'],
  ])('%i selected: the dialog title "%s"', (count, title) => {
    expect(selectedTitle(count)).toBe(title);
  });

  it.each([
    [200, `All 200 ${BASE}`],
    [201, `All 201 ${BASE}${BACKGROUND}`],
    [1234, `All 1,234 ${BASE}${BACKGROUND}`],
  ])('%i recordings explained', (count, text) => {
    expect(bulkExplanation(count)).toBe(text);
  });

  it.each([
    ['one deleted', oneDeletedNotice(5 * MB), 'Recording deleted · 5.0 MB freed.'],
    ['a single one in bulk', bulkDeletedNotice(1, 0), 'Deleted 1 recording · 0 B freed.'],
    ['several in bulk', bulkDeletedNotice(1500, 20 * MB), 'Deleted 1,500 recordings · 20 MB freed.'],
    ['a job done', jobCompletedNotice(300, 2 * MB), 'Deleted 300 recordings · 2.0 MB freed.'],
    [
      'a job that stopped',
      jobFailedNotice(12, 'disk full'),
      'The background deletion stopped after 12 recordings: disk full. Nothing else was changed; you can run it again.',
    ],
    [
      'a job that stopped without a reason',
      jobFailedNotice(0, null),
      'The background deletion stopped after 0 recordings: unknown error. Nothing else was changed; you can run it again.',
    ],
  ])('%s', (_name, text, expected) => {
    expect(text).toBe(expected);
  });
});
