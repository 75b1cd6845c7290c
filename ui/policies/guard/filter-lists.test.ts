import { filterFields } from './guard-fixtures';
import { describe, expect, it } from 'vitest';
import {
  cardChanged,
  missingSideSurfaces,
  splitLines,
  textsOf,
  withBuiltIns,
  DESKTOP_EMAIL_APPS,
} from './filter-lists';

const saved = filterFields({ blockedDomains: ['example.com', 'news.test'], approvedGitHubOrganizations: ['acme'] });

describe('cardChanged', () => {
  it.each([
    ['unchanged', {}, 'Audit', false, false],
    ['case and order only', { blockedDomains: 'NEWS.test\nExample.com\nexample.com' }, 'Audit', false, false],
    ['an entry added', { blockedDomains: 'example.com\nnews.test\nmore.test' }, 'Audit', false, true],
    ['mode', {}, 'Enforce', false, true],
    ['firmware', {}, 'Audit', true, true],
  ])('%s', (_name, edits, mode, firmware, changed) => {
    const texts = { ...textsOf(saved), ...edits };
    expect(cardChanged(saved, texts, mode, firmware)).toBe(changed);
  });
});

describe('list helpers', () => {
  it('splits at line breaks only', () => {
    expect(splitLines(' a.com \n\n b.com, c.com\r\n')).toEqual(['a.com', 'b.com, c.com']);
  });
  it('does not add outlook again next to Outlook.exe', () => {
    const out = withBuiltIns(['Outlook.exe'], DESKTOP_EMAIL_APPS);
    expect(out.filter((v) => v.toLowerCase().startsWith('outlook'))).toEqual(['Outlook.exe']);
    expect(out).toHaveLength(DESKTOP_EMAIL_APPS.length);
  });
  it.each([
    [[], [], 2],
    [['GitHub.dev'], [], 1],
    [['github.dev'], ['gist.github.com'], 0],
  ])('missing side surfaces %#', (blocked, allowed, n) => {
    expect(missingSideSurfaces(blocked, allowed)).toHaveLength(n);
  });
});
