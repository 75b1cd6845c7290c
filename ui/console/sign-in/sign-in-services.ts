// What the sign-in screen needs from the session and the window. The console passes the real
// session operations; view tests pass small fakes.

import type { SsoResult, SsoReturnOutcome } from '../../core/admin-session';

export type SharedSignInResult = 'mfa-required' | 'admin' | 'employee';

export interface SsoConnection {
  id: string;
  displayName: string;
}

export interface SignInServices {
  /** Administrator sign-in, falling through to the employee sign-in; raises the failure. */
  signInFromSharedForm(email: string, password: string, code: string | null): Promise<SharedSignInResult>;
  /** The employee reset-link request; resolves with the service's `message`, if any. */
  requestPasswordReset(email: string): Promise<string | null>;
  /** Never raises: any failure gives an empty list. */
  loadSsoConnections(): Promise<SsoConnection[]>;
  /** Resolves with the provider's address to open. */
  startSso(connectionId: string): Promise<string>;
  /** Finishes the return from a provider: refresh through the cookie, hadSession, or the failure text. */
  completeSsoReturn(result: Exclude<SsoResult, null>): Promise<SsoReturnOutcome>;
  readRememberedEmail(): string | null;
  /** Stores the trimmed email, or removes the key when given null. */
  writeRememberedEmail(email: string | null): void;
  /** The window's current address; the `sso` return is read from it. */
  currentAddress(): string;
  /** Replaces the current history entry (no reload). */
  replaceAddress(address: string): void;
  /** Loads another address in this window. */
  navigate(address: string): void;
  /** The demo-request address build setting; empty hides the demo link. */
  demoRequestUrl: string;
}
