import { describe, expect, it } from 'vitest';
import { checkDomainEntries, editDistance, nearLimit } from './domain-entry-check';

describe('checkDomainEntries', () => {
  it.each([
    ['https://Example.com:8443/path?q=1', null, null],
    ['example.com', null, null],
    ['.example.com', null, null],
    ['example.com@user', null, null],
    ['user@example.com', 'malformed', 'missing the ending, e.g. .com'],
    ['ftp:/example.com', 'malformed', 'looks like a mistyped address — use just the domain'],
    ['example', 'malformed', 'missing the ending, e.g. .com'],
    ['*.example.com', 'malformed', 'not a valid domain'],
    ['example .com', 'malformed', 'contains a space — one domain per line'],
    ['https://', 'malformed', 'no domain in it'],
    ['example.com-', 'malformed', 'not a valid domain'],
    ['-example.com', 'malformed', 'not a valid domain'],
    ['example.com.', 'malformed', 'not a valid domain'],
    ['exa_mple.com', 'malformed', 'not a valid domain'],
    ['*', null, null],
    ['   ', null, null],
    ['youtube.com', null, null],
    ['youtub.com', 'lookAlike', 'did you mean youtube.com?'],
    ['ebey.com', 'lookAlike', 'did you mean ebay.com?'],
    ['ebxy.con', null, null],
    ['faceboook.co', 'lookAlike', 'did you mean facebook.com?'],
  ])('%s', (entry, kind, message) => {
    const result = checkDomainEntries([entry]);
    const malformed = result.malformed.map((f) => f.message);
    const lookAlikes = result.lookAlikes.map((f) => f.message);
    expect(malformed).toEqual(kind === 'malformed' ? [message] : []);
    expect(lookAlikes).toEqual(kind === 'lookAlike' ? [message] : []);
    for (const f of [...result.malformed, ...result.lookAlikes]) expect(f.entry).toBe(entry.trim());
  });

  it.each([
    // 8 characters: one edit warns, two do not.
    ['ebay.com', 'ebax.com', true],
    ['ebay.com', 'ebxx.com', false],
    // 9 characters: two edits still warn, three do not.
    ['poki.com', 'pokk.com', true],
    ['reddit.com', 'rexxit.com', true],
    ['reddit.com', 'rexxxt.com', false],
  ])('near %s: %s', (reference, host, warns) => {
    const limit = nearLimit(reference);
    expect(editDistance(host, reference) <= limit).toBe(warns);
  });

  it('sets the limit by reference length', () => {
    expect([nearLimit('abcdefgh'), nearLimit('abcdefghi')]).toEqual([1, 2]);
  });
});
