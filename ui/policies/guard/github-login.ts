// A typed GitHub username reduced to the login, and why it cannot be approved.
export const SAMPLE_LOGIN = 'octocat';

const SITE_PREFIXES = ['https://github.com/', 'http://github.com/', 'github.com/', '@'];
const LOGIN = /^[a-z0-9]+(-[a-z0-9]+)*$/;

export function normaliseLogin(typed: string): string {
  let login = typed.trim();
  const lower = login.toLowerCase();
  const prefix = SITE_PREFIXES.find((p) => lower.startsWith(p));
  if (prefix) login = login.slice(prefix.length);
  return login.replace(/\/+$/, '').toLowerCase();
}

/** The message for a login that cannot be added, or null. */
export function loginProblem(login: string, approved: readonly string[]): string | null {
  if (login === '') return 'Type a GitHub username.';
  if (login.includes('@')) return `That looks like an email address. Use the GitHub username (e.g. ${SAMPLE_LOGIN}).`;
  if (login.length > 39 || !LOGIN.test(login))
    return 'Not a valid GitHub username: letters, numbers and single hyphens, up to 39 characters.';
  if (approved.includes(login)) return `${login} is already approved.`;
  return null;
}
