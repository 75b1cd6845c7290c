import { describe, expect, it } from 'vitest';
import { characterCount } from './character-count';

describe('character count', () => {
  it.each([
    ['ASCII', 'PC-0042', 7],
    ['Cyrillic', 'Пётр Иванов', 11],
    ['CJK', '山田太郎', 4],
    ['emoji outside the basic plane count once', '🔑🧩', 2],
    ['an emoji with a variation selector is two code points', '🗝️', 2],
    ['combining marks count as their own code points', 'e\u0301', 2],
    ['a family emoji joined by zero-width joiners', '👩‍👩‍👧', 5],
    ['empty', '', 0],
  ])('%s', (_name, text, count) => {
    expect(characterCount(text)).toBe(count);
  });

  it('forty Cyrillic letters are forty characters, not eighty bytes', () => {
    const name = 'Ж'.repeat(40);
    expect(characterCount(name)).toBe(40);
    expect(new TextEncoder().encode(name).length).toBe(80);
  });
});
