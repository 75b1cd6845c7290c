import { describe, expect, it } from 'vitest';
import { movedHighlight, nothingMatchesText, searchMatches, shortcutHint } from './search-entries';

const labels = (query: string) => searchMatches(query).map((e) => e.label);

describe('the workspace search', () => {
  it.each([
    ['an empty query lists the tabs', '', ['Overview', 'My Activity', 'Schedule', 'Consent & Privacy', 'Profile']],
    ['spaces count as empty', '   ', ['Overview', 'My Activity', 'Schedule', 'Consent & Privacy', 'Profile']],
    ['a keyword finds its entry', 'avatar', ['Upload photo']],
    ['case and surrounding spaces do not matter', '  AVATAR ', ['Upload photo']],
    ['the hint is searched', 'schedule', ['Schedule', 'Take a break', 'Work calendar']],
    ['a word in several entries, in table order', 'password', ['Change password']],
    [
      'a common fragment stops at eight',
      'e',
      [
        'Overview',
        'My Activity',
        'Schedule',
        'Consent & Privacy',
        'Profile',
        'Take a break',
        'Work calendar',
        'Top applications',
      ],
    ],
    ['the support conversation is not offered', 'emoji', []],
    ['nothing matches', 'zzz', []],
  ])('%s', (_name, query, expected) => {
    expect(labels(query)).toEqual(expected);
  });

  it('carries the focus targets of the profile entries', () => {
    expect(searchMatches('security')[0]).toMatchObject({ tab: 'profile', focus: 'current-password' });
    expect(searchMatches('job title')[0]).toMatchObject({ tab: 'profile', focus: 'profile-name' });
  });

  it('says what was not found', () => {
    expect(nothingMatchesText(' zzz ')).toBe('Nothing matches “zzz”.');
  });

  it.each([
    [0, 1, 3, 1],
    [2, 1, 3, 2],
    [0, -1, 3, 0],
    [2, -1, 3, 1],
    [0, 1, 0, 0],
  ] as [number, 1 | -1, number, number][])('from %s by %s of %s lands on %s', (from, by, count, to) => {
    expect(movedHighlight(from, by, count)).toBe(to);
  });

  it.each([
    ['MacIntel', '⌘K'],
    ['iPhone', '⌘K'],
    ['Win32', 'Ctrl K'],
    ['Linux x86_64', 'Ctrl K'],
  ])('the shortcut on %s reads %s', (platform, hint) => {
    expect(shortcutHint(platform)).toBe(hint);
  });
});
