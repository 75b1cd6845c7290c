// Where the portal begins, decided once from its address and whether a token is held.
import type { EmployeeProfile } from './employee-session/employee-profile';

export type PortalStart = { screen: 'reset'; resetToken: string } | { screen: 'loading' } | { screen: 'sign-in' };

/**
 * A reset link wins over a held token: nothing that needs a session is asked for while the
 * employee sets a new password, so a stale session cannot get in the way of the link.
 */
export function portalStart(address: string, hasToken: boolean): PortalStart {
  const resetToken = new URL(address).searchParams.get('reset');
  if (resetToken !== null) return { screen: 'reset', resetToken };
  return hasToken ? { screen: 'loading' } : { screen: 'sign-in' };
}

/** A temporary password keeps the employee on the password choice until it is replaced. */
export function signedInScreen(profile: EmployeeProfile): 'choose-password' | 'workspace' {
  return profile.mustChangePassword ? 'choose-password' : 'workspace';
}

/**
 * The portal's own address without the reset link's query, so it starts afresh at the sign-in
 * screen. A portal reached through `view=employee` keeps that, or the window would show the console.
 */
export function portalSignInAddress(address: string): string {
  const url = new URL(address);
  return url.searchParams.get('view') === 'employee' ? `${url.pathname}?view=employee` : url.pathname;
}
