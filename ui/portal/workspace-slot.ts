// What the portal hands the signed-in employee's workspace. The portal does not import the
// workspace itself: the face that composes the page passes it in.
import type { ComponentType } from 'react';
import type { EmployeeProfile } from './employee-session/employee-profile';
import type { EmployeeSession } from './employee-session/employee-session';

export interface WorkspaceProps {
  session: EmployeeSession;
  /** The held profile; replaced whole through onProfile. */
  profile: EmployeeProfile;
  onProfile(next: EmployeeProfile): void;
  /** Ends the session and returns to the sign-in screen. */
  onSignOut(): void;
}

export type Workspace = ComponentType<WorkspaceProps>;
