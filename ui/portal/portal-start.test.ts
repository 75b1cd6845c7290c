import { describe, expect, it } from 'vitest';
import type { EmployeeProfile } from './employee-session/employee-profile';
import { portalSignInAddress, portalStart, signedInScreen, type PortalStart } from './portal-start';

describe('where the portal starts', () => {
  it.each<[string, string, boolean, PortalStart]>([
    [
      'a reset link without a token',
      'http://app.test/employee?reset=abc',
      false,
      { screen: 'reset', resetToken: 'abc' },
    ],
    [
      'a reset link even with a token held',
      'http://app.test/employee?reset=abc',
      true,
      { screen: 'reset', resetToken: 'abc' },
    ],
    [
      'a reset link on the view address',
      'http://app.test/?view=employee&reset=x%2By',
      true,
      { screen: 'reset', resetToken: 'x+y' },
    ],
    ['an empty reset value', 'http://app.test/employee?reset=', true, { screen: 'reset', resetToken: '' }],
    ['a held token', 'http://app.test/employee', true, { screen: 'loading' }],
    ['a held token and another query', 'http://app.test/employee?resets=1', true, { screen: 'loading' }],
    ['no token', 'http://app.test/employee', false, { screen: 'sign-in' }],
    ['no token inside the host', 'varnelteam://localhost/employee', false, { screen: 'sign-in' }],
  ])('%s', (_name, address, hasToken, expected) => {
    expect(portalStart(address, hasToken)).toEqual(expected);
  });
});

describe('the screen a profile opens', () => {
  const profile = { displayName: 'Ada', mustChangePassword: false } as EmployeeProfile;
  it.each([
    [true, 'choose-password'],
    [false, 'workspace'],
  ])('mustChangePassword %s opens the %s', (must, screen) => {
    expect(signedInScreen({ ...profile, mustChangePassword: must })).toBe(screen);
  });
});

describe('the address back to sign-in', () => {
  it.each([
    ['http://app.test/employee?reset=abc', '/employee'],
    ['http://app.test/employee/?reset=abc#top', '/employee/'],
    ['http://app.test/?view=employee&reset=abc', '/?view=employee'],
    ['http://app.test/?reset=abc&view=employee&x=1', '/?view=employee'],
    ['varnelteam://localhost/employee?reset=abc', '/employee'],
  ])('%s goes to %s', (address, expected) => {
    expect(portalSignInAddress(address)).toBe(expected);
  });
});
