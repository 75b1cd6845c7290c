import type { SignInServices } from '../sign-in/sign-in-services';

/** The administrator record fields this view reads. */
export interface OwnAccount {
  displayName: string;
  email: string;
  role: string;
}

/** What the console face needs from the session; the entry passes the real operations. */
export interface ConsoleServices {
  signIn: SignInServices;
  readHadSession(): boolean;
  clearHadSession(): void;
  /** GET /api/administrators/me through the request function; raises on failure. */
  loadOwnAccount(): Promise<OwnAccount>;
  setUnauthorisedHandler(handler: (() => void) | null): void;
  /** Waits for the service's answer, then forgets the token and the hadSession flag. */
  signOut(): Promise<void>;
  roleLabel(role: string): string;
  /** The session-expired mark: set when a refused refresh ends the session, cleared by signing in. */
  sessionExpired: ObservableFlag;
}

export interface ObservableFlag {
  mark(): void;
  clear(): void;
  getSnapshot(): boolean;
  subscribe(listener: () => void): () => void;
}
