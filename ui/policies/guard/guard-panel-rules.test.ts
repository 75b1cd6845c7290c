import { filterFields } from './guard-fixtures';
import { describe, expect, it } from 'vitest';
import { filterFieldsChanged, splitEntries, twoWriteOutcome } from './guard-panel-rules';

const saved = filterFields({ blockedDomains: ['a.com', 'b.com'] });

describe('per-machine guard panel', () => {
  it.each([
    ['same', {}, false],
    ['order differs', { blockedDomains: ['b.com', 'a.com'] }, true],
    ['case differs', { blockedDomains: ['A.com', 'b.com'] }, true],
    ['mode', { enforcementMode: 'Enforce' as const }, true],
    ['firmware', { lockdownDisableFirmwareBoot: true }, true],
  ])('%s', (_name, edits, changed) => {
    expect(filterFieldsChanged(saved, { ...saved, ...edits })).toBe(changed);
  });

  it('splits at commas and line breaks', () => {
    expect(splitEntries(' a.com, b.com\n\nc.com ,')).toEqual(['a.com', 'b.com', 'c.com']);
  });

  it.each([
    [true, 'Conflict.', /^The switches were saved, but the website and app lists were not: Conflict\./],
    [false, 'Conflict.', /^Conflict\.$/],
  ])('a failed save after switches saved=%s', (switchesSaved, failure, text) => {
    expect(twoWriteOutcome(switchesSaved, failure)).toMatch(text);
  });
});
