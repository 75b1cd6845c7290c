import { describe, expect, it } from 'vitest';
import {
  decodeTokenPayload,
  NAME_IDENTIFIER_CLAIM_URI,
  ROLE_CLAIM_URI,
  roleFromToken,
  subjectFromToken,
} from './token-claims';

/** A token whose payload is `text`, base64url-encoded without padding. */
function tokenWithText(text: string): string {
  const bytes = new TextEncoder().encode(text);
  let binary = '';
  for (const b of bytes) binary += String.fromCharCode(b);
  const piece = btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  return `eyJhbGciOiJIUzI1NiJ9.${piece}.signature`;
}

const token = (payload: unknown) => tokenWithText(JSON.stringify(payload));

describe('role claim', () => {
  it.each([
    ['a text role', { role: 'Administrator' }, 'Administrator'],
    ['a list uses its first element', { role: ['ReadOnlyMonitor', 'Administrator'] }, 'ReadOnlyMonitor'],
    ['a numeric role gives none', { role: 1 }, null],
    ['a list starting with a number gives none', { role: [2, 'Administrator'] }, null],
    ['an empty list gives none', { role: [] }, null],
    ['the .NET claim URI when role is absent', { [ROLE_CLAIM_URI]: 'SuperAdministrator' }, 'SuperAdministrator'],
    ['the URI as a list', { [ROLE_CLAIM_URI]: ['Administrator'] }, 'Administrator'],
    ['role wins over the URI', { role: 'Administrator', [ROLE_CLAIM_URI]: 'SuperAdministrator' }, 'Administrator'],
    ['a present but numeric role does not fall back to the URI', { role: 3, [ROLE_CLAIM_URI]: 'Administrator' }, null],
    ['no role claim', { sub: 'x' }, null],
    ['an unknown role text is still read', { role: 'Auditor' }, 'Auditor'],
  ])('%s', (_name, payload, expected) => {
    expect(roleFromToken(token(payload))).toBe(expected);
  });
});

describe('subject claim', () => {
  it.each([
    ['sub', { sub: 'a1', nameid: 'b2' }, 'a1'],
    ['nameid when sub is absent', { nameid: 'b2', [NAME_IDENTIFIER_CLAIM_URI]: 'c3' }, 'b2'],
    ['the .NET URI last', { [NAME_IDENTIFIER_CLAIM_URI]: 'c3' }, 'c3'],
    ['a numeric sub is skipped for a text nameid', { sub: 5, nameid: 'b2' }, 'b2'],
    ['nothing textual', { sub: 5 }, null],
    ['none at all', { role: 'Administrator' }, null],
  ])('%s', (_name, payload, expected) => {
    expect(subjectFromToken(token(payload))).toBe(expected);
  });
});

describe('decoding the payload', () => {
  it('reads base64url characters and missing padding', () => {
    // "??>" and "~~~" encode to base64 with "+" and "/"; this payload needs both.
    const payload = { role: 'Administrator', note: '??>~~~ü', sub: 'x' };
    const encoded = token(payload);
    expect(encoded.split('.')[1]).toMatch(/[-_]/);
    expect(decodeTokenPayload(encoded)).toEqual(payload);
  });

  it('reads UTF-8 text', () => {
    expect(decodeTokenPayload(token({ name: 'Zoë Ångström' }))?.['name']).toBe('Zoë Ångström');
  });

  it.each([
    ['null', null],
    ['an empty text', ''],
    ['a single piece', 'abc'],
    ['an empty second piece', 'a..c'],
    ['a second piece that is not base64', 'a.@@@@.c'],
    ['a length base64 cannot have', 'a.abcde.c'],
    ['bytes that are not UTF-8', `a.${btoa('\xff\xfe{}').replace(/=+$/, '')}.c`],
    ['text that is not JSON', tokenWithText('not json')],
    ['a JSON array', tokenWithText('["role"]')],
    ['a JSON text', tokenWithText('"Administrator"')],
    ['JSON null', tokenWithText('null')],
  ])('%s yields none, so no role and no subject', (_name, value) => {
    expect(decodeTokenPayload(value)).toBeNull();
    expect(roleFromToken(value)).toBeNull();
    expect(subjectFromToken(value)).toBeNull();
  });
});
