import { describe, expect, it } from 'vitest';
import { AVATAR_PAIRS, avatarPair, avatarPairIndex, initialsHash } from './avatar-colours';
import { formatBytes } from './bytes';
import { formatBreakDuration } from './duration';
import { formatHours } from './hours';
import { initialsOf } from './initials';
import { formatCount } from './numbers';

describe('byte formatter', () => {
  it.each([
    [null, '0 B'],
    [undefined, '0 B'],
    [Number.NaN, '0 B'],
    [0, '0 B'],
    [-5, '0 B'],
    [1, '1 B'],
    [1023, '1023 B'],
    [1024, '1.0 KB'],
    [1536, '1.5 KB'],
    [10 * 1024, '10 KB'],
    [10.4 * 1024, '10 KB'],
    [999 * 1024, '999 KB'],
    [1024 ** 2, '1.0 MB'],
    [5.25 * 1024 ** 2, '5.3 MB'],
    [123 * 1024 ** 2, '123 MB'],
    [2 * 1024 ** 3, '2.0 GB'],
    [1024 ** 4, '1.0 TB'],
    [2048 * 1024 ** 4, '2048 TB'],
  ] as [number | null | undefined, string][])('%s bytes read "%s"', (bytes, text) => {
    expect(formatBytes(bytes)).toBe(text);
  });
});

describe('hours formatter', () => {
  it.each([
    [1, '1 hour'],
    [2, '2 hours'],
    [24, '24 hours'],
    [48, '48 hours'],
    [50, '50 hours'],
    [72, '3 days'],
    [100, '100 hours'],
    [168, '7 days'],
    [720, '30 days'],
  ])('%i hours read "%s"', (hours, text) => {
    expect(formatHours(hours)).toBe(text);
  });
});

describe('break duration text', () => {
  it.each([
    [0, 'under 1 min'],
    [59, 'under 1 min'],
    [60, '1 min'],
    [89, '1 min'],
    [90, '2 min'],
    [900, '15 min'],
    [3569, '59 min'],
    [3570, '1 h'],
    [3600, '1 h'],
    [5400, '1 h 30 min'],
    [7200, '2 h'],
    [7260, '2 h 1 min'],
    [-30, 'under 1 min'],
    [Number.NaN, 'under 1 min'],
  ])('%s seconds read "%s"', (seconds, text) => {
    expect(formatBreakDuration(seconds)).toBe(text);
  });
});

describe('initials', () => {
  it.each([
    ['Ada Lovelace', 'AL'],
    ['ada lovelace', 'AL'],
    ['Grace Brewster Murray Hopper', 'GB'],
    ['Plato', 'P'],
    ['  Ada   Lovelace  ', 'AL'],
    ['Łukasz Żółw', 'ŁŻ'],
    ['', '?'],
    ['   ', '?'],
    [null, '?'],
    [undefined, '?'],
  ] as [string | null | undefined, string][])('"%s" gives "%s"', (name, initials) => {
    expect(initialsOf(name)).toBe(initials);
  });
});

describe('avatar colours', () => {
  it.each([
    // hash = code; then hash × 31 + code, unsigned 32-bit
    ['', 0],
    ['A', 65],
    ['AL', 65 * 31 + 76],
    ['?', 63],
    ['ZZZZZZZZ', zHash(8)],
  ])('initials "%s" hash to %i', (initials, hash) => {
    expect(initialsHash(initials)).toBe(hash);
  });

  it.each([
    ['A', 65 % 8],
    ['AL', (65 * 31 + 76) % 8],
    ['?', 63 % 8],
    ['ZZZZZZZZ', zHash(8) % 8],
  ])('initials "%s" take pair %i of eight', (initials, index) => {
    expect(avatarPairIndex(initials)).toBe(index);
    expect(avatarPair(initials)).toBe(AVATAR_PAIRS[index]);
  });

  it('offers eight pairs of two different colour roles', () => {
    expect(AVATAR_PAIRS).toHaveLength(8);
    for (const [a, b] of AVATAR_PAIRS) expect(a).not.toBe(b);
    expect(new Set(AVATAR_PAIRS.map((pair) => pair.join('/'))).size).toBe(8);
  });
});

/** The hash of n letters "Z", computed with exact integers. */
function zHash(n: number): number {
  let hash = 0n;
  for (let i = 0; i < n; i++) hash = (hash * 31n + 90n) % 2n ** 32n;
  return Number(hash);
}

describe('counts with digit grouping', () => {
  it.each([
    [0, '0'],
    [999, '999'],
    [1000, '1,000'],
    [1234567, '1,234,567'],
  ])('%i reads "%s"', (value, text) => {
    expect(formatCount(value)).toBe(text);
  });
});
