import { describe, expect, it } from 'vitest';
import { loginProblem, normaliseLogin, SAMPLE_LOGIN } from './github-login';

const INVALID = 'Not a valid GitHub username: letters, numbers and single hyphens, up to 39 characters.';

describe('GitHub logins', () => {
  it.each([
    ['@Dev-Lead/', 'dev-lead', null],
    ['  https://GitHub.com/Octo-Cat//', 'octo-cat', null],
    ['github.com/@x', '@x', `That looks like an email address. Use the GitHub username (e.g. ${SAMPLE_LOGIN}).`],
    ['dev--lead', 'dev--lead', INVALID],
    ['-devlead', '-devlead', INVALID],
    ['a'.repeat(40), 'a'.repeat(40), INVALID],
    ['a'.repeat(39), 'a'.repeat(39), null],
    ['   ', '', 'Type a GitHub username.'],
    [
      'me@example.com',
      'me@example.com',
      `That looks like an email address. Use the GitHub username (e.g. ${SAMPLE_LOGIN}).`,
    ],
    ['Taken', 'taken', 'taken is already approved.'],
  ])('%s', (typed, login, problem) => {
    expect(normaliseLogin(typed)).toBe(login);
    expect(loginProblem(normaliseLogin(typed), ['taken'])).toBe(problem);
  });
});
