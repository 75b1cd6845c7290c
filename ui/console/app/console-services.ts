import type { OwnAccount } from '../../core/own-account';
import type { SignInServices } from '../sign-in/sign-in-services';
import type { AddressBar } from '../shell/navigation';
import type { ShellServices } from '../shell/shell-services';

/** Runs the media archiver while an administrator is signed in. */
export interface ArchiverSwitch {
  start(): Promise<void>;
  stop(): void;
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
  /** The stores the signed-in frame drives: created on the first call, with the frame's code. */
  loadShell(): Promise<ShellServices>;
  /** The window's address and history, for the current page. */
  address: AddressBar;
  /** The media archiver, inside the desktop host only; a plain browser saves nothing. */
  archiver?: ArchiverSwitch | null;
}

export interface ObservableFlag {
  mark(): void;
  clear(): void;
  getSnapshot(): boolean;
  subscribe(listener: () => void): () => void;
}
