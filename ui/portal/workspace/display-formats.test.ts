import { describe, expect, it } from 'vitest';
import { AVATAR_PAIRS } from '../../core/format/avatar-colours';
import {
  applicationTile,
  employeeInitials,
  formatDuration,
  formatTimer,
  percentOf,
  unreadBadgeText,
} from './display-formats';

describe('workspace display formats', () => {
  it.each([
    [0, '0s'],
    [-12, '0s'],
    [59.4, '59s'],
    [59.6, '1m 0s'],
    [250, '4m 10s'],
    [3600, '1h 0m'],
    [3725, '1h 2m'],
    [90061, '25h 1m'],
    [Number.NaN, '0s'],
  ])('a duration of %s seconds reads %s', (seconds, expected) => {
    expect(formatDuration(seconds)).toBe(expected);
  });

  it.each([
    [0, '00:00:00'],
    [-5, '00:00:00'],
    [61, '00:01:01'],
    [3599.9, '00:59:59'],
    [36000 + 62, '10:01:02'],
    [100 * 3600 + 1, '100:00:01'],
  ])('the timer for %s seconds reads %s', (seconds, expected) => {
    expect(formatTimer(seconds)).toBe(expected);
  });

  it.each([
    [0, 0, 0],
    [5, 0, 0],
    [1, 3, 33],
    [2, 3, 67],
    [3, 3, 100],
  ])('%s of %s is %s percent', (part, total, expected) => {
    expect(percentOf(part, total)).toBe(expected);
  });

  it.each([
    ['Ada Lovelace Byron', 'AB'],
    ['ada', 'A'],
    ['  ada   byron ', 'AB'],
    ['', '?'],
    [null, '?'],
    ['élodie ñuñez', 'ÉÑ'],
  ])('the initials of %j are %s', (name, expected) => {
    expect(employeeInitials(name)).toBe(expected);
  });

  it.each([
    [0, '0'],
    [7, '7'],
    [99, '99'],
    [100, '99+'],
    [5000, '99+'],
  ])('an unread count of %s shows %s', (count, expected) => {
    expect(unreadBadgeText(count)).toBe(expected);
  });
});

describe('application tiles', () => {
  // h = h × 31 + unit over UTF-16 units, kept to 32 bits: "ab" = 97 × 31 + 98 = 3105.
  it.each([
    ['ab', 'A', 3105 % 8],
    ['Code', 'C', (((67 * 31 + 111) * 31 + 100) * 31 + 101) % 8],
    ['', '?', 0],
  ])('%j shows %s on pair %s', (name, letter, pairIndex) => {
    const tile = applicationTile(name);
    expect(tile.letter).toBe(letter);
    expect(tile.pair).toBe(AVATAR_PAIRS[pairIndex]);
  });

  it('keeps the hash within 32 bits for a long name', () => {
    let h = 0;
    const name = 'Microsoft Visual Studio Code - Insiders';
    for (const unit of name) h = (h * 31 + unit.charCodeAt(0)) % 2 ** 32;
    expect(applicationTile(name).pair).toBe(AVATAR_PAIRS[h % 8]);
  });
});
