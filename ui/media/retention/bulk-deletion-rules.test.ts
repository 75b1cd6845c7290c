import { describe, expect, it } from 'vitest';
import type { DeletionJob } from './api';
import { confirmLabel, confirmWord, jobEnded, jobPercent, jobProgressParts } from './bulk-deletion-rules';

const SHOTS = { singular: 'screenshot', plural: 'screenshots' };

const job = (over: Partial<DeletionJob> = {}): DeletionJob => ({
  status: 'Running',
  processedItems: 500,
  totalItems: 1200,
  bytesFreed: 0,
  scopeLabel: 'all screenshots for Ada',
  error: null,
  ...over,
});

describe('the confirmation of a bulk deletion', () => {
  it.each([
    [1, 'Delete 1 screenshot', undefined],
    [2, 'Delete 2 screenshots', undefined],
    [24, 'Delete 24 screenshots', undefined],
    [25, 'Delete 25 screenshots', '25'],
    [1200, 'Delete 1,200 screenshots', '1200'],
  ] as const)('%i items: "%s", type %s', (count, label, word) => {
    expect(confirmLabel(count, SHOTS)).toBe(label);
    expect(confirmWord(count)).toBe(word);
  });
});

describe('the progress of a job', () => {
  it.each([
    ['before the first answer', null, { scope: '…', progress: 'queued', freed: '' }, 0],
    [
      'running, nothing freed yet',
      job(),
      { scope: 'all screenshots for Ada', progress: '500 of 1,200', freed: '' },
      42,
    ],
    [
      'with bytes freed',
      job({ bytesFreed: 3 * 1024 * 1024 }),
      { scope: 'all screenshots for Ada', progress: '500 of 1,200', freed: ' · 3.0 MB freed' },
      42,
    ],
    ['without a scope label', job({ scopeLabel: '' }), { scope: '…', progress: '500 of 1,200', freed: '' }, 42],
    [
      'an empty job',
      job({ processedItems: 0, totalItems: 0 }),
      { scope: 'all screenshots for Ada', progress: '0 of 0', freed: '' },
      0,
    ],
    [
      'finished',
      job({ processedItems: 1200 }),
      { scope: 'all screenshots for Ada', progress: '1,200 of 1,200', freed: '' },
      100,
    ],
  ] as const)('%s', (_name, current, parts, percent) => {
    expect(jobProgressParts(current)).toEqual(parts);
    expect(jobPercent(current)).toBe(percent);
  });

  it.each([
    ['Queued', false],
    ['Running', false],
    ['Cancelling', false],
    ['Completed', true],
    ['Failed', true],
  ] as const)('a job %s has ended: %s', (status, ended) => {
    expect(jobEnded(job({ status }))).toBe(ended);
  });
});
