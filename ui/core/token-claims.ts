// Reads the access token's payload. Never verified here: the service checks it.

export const ROLE_CLAIM_URI = 'http://schemas.microsoft.com/ws/2008/06/identity/claims/role';
export const NAME_IDENTIFIER_CLAIM_URI = 'http://schemas.xmlsoap.org/ws/2005/05/identity/claims/nameidentifier';

export type TokenPayload = Record<string, unknown>;

const utf8 = new TextDecoder('utf-8', { fatal: true });

function decodeBase64Url(piece: string): Uint8Array {
  const base64 = piece.replace(/-/g, '+').replace(/_/g, '/');
  const padded = base64 + '='.repeat((4 - (base64.length % 4)) % 4);
  const binary = atob(padded);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

/** The payload as a JSON object, or null when any step fails. */
export function decodeTokenPayload(token: string | null | undefined): TokenPayload | null {
  if (typeof token !== 'string') return null;
  const piece = token.split('.')[1];
  if (piece === undefined || piece === '') return null;
  try {
    const value: unknown = JSON.parse(utf8.decode(decodeBase64Url(piece)));
    if (value === null || typeof value !== 'object' || Array.isArray(value)) return null;
    return value as TokenPayload;
  } catch {
    return null;
  }
}

/** `role`, or the .NET role claim when `role` is absent; a list gives its first element. */
export function roleFromPayload(payload: TokenPayload | null): string | null {
  if (payload === null) return null;
  const raw = payload['role'] !== undefined ? payload['role'] : payload[ROLE_CLAIM_URI];
  const value = Array.isArray(raw) ? (raw as unknown[])[0] : raw;
  return typeof value === 'string' ? value : null;
}

/** `sub`, `nameid` or the .NET name-identifier claim, the first that is text. */
export function subjectFromPayload(payload: TokenPayload | null): string | null {
  if (payload === null) return null;
  for (const name of ['sub', 'nameid', NAME_IDENTIFIER_CLAIM_URI]) {
    const value = payload[name];
    if (typeof value === 'string') return value;
  }
  return null;
}

export function roleFromToken(token: string | null | undefined): string | null {
  return roleFromPayload(decodeTokenPayload(token));
}

export function subjectFromToken(token: string | null | undefined): string | null {
  return subjectFromPayload(decodeTokenPayload(token));
}
