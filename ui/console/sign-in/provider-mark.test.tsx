import { describe, expect, it } from 'vitest';
import { providerMarkFor, type ProviderMarkKind } from './provider-mark';

describe('the provider mark is chosen from the connection name', () => {
  const cases: Array<[string, ProviderMarkKind]> = [
    ['Google Workspace', 'google'],
    ['GOOGLE', 'google'],
    ['Sign in with google', 'google'],
    ['Microsoft Entra ID', 'microsoft'],
    ['Azure AD', 'microsoft'],
    ['Contoso Entra', 'microsoft'],
    ['Office 365', 'microsoft'],
    ['Outlook accounts', 'microsoft'],
    ['Okta', 'shield'],
    ['Corporate SAML', 'shield'],
    ['', 'shield'],
    // The first rule wins when a name carries both words.
    ['Google via Azure', 'google'],
  ];
  it.each(cases)('%j gets the %s mark', (name, kind) => {
    expect(providerMarkFor(name)).toBe(kind);
  });
});
