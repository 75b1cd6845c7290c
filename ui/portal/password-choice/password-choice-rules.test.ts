import { describe, expect, it } from 'vitest';
import {
  NEW_PASSWORD_TOO_SHORT,
  passwordChoiceProblem,
  PASSWORDS_DIFFER,
  TEMPORARY_PASSWORD_MISSING,
} from './password-choice-rules';

const eleven = 'a'.repeat(11);
const twelve = 'a'.repeat(12);

describe('checks before a temporary password is replaced', () => {
  it.each([
    ['twelve characters that match pass', 'temp', twelve, twelve, null],
    ['eleven characters are refused', 'temp', eleven, eleven, { text: NEW_PASSWORD_TOO_SHORT, field: 'next' }],
    [
      'an empty temporary password comes before the length',
      '',
      eleven,
      'other',
      { text: TEMPORARY_PASSWORD_MISSING, field: 'temporary' },
    ],
    ['the length comes before a mismatch', 'temp', eleven, 'other', { text: NEW_PASSWORD_TOO_SHORT, field: 'next' }],
    [
      'a mismatch of long enough passwords',
      'temp',
      twelve,
      `${twelve}!`,
      { text: PASSWORDS_DIFFER, field: 'confirmation' },
    ],
    ['an empty new password is too short', 'temp', '', '', { text: NEW_PASSWORD_TOO_SHORT, field: 'next' }],
    [
      'emoji count as one character each',
      'temp',
      '\u{1F600}'.repeat(11),
      '\u{1F600}'.repeat(11),
      { text: NEW_PASSWORD_TOO_SHORT, field: 'next' },
    ],
    ['spaces count as typed', 'temp', ' '.repeat(12), ' '.repeat(12), null],
  ])('%s', (_name, temporary, next, confirmation, expected) => {
    expect(passwordChoiceProblem({ temporary, next, confirmation })).toEqual(expected);
  });
});
