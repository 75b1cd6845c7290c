// The employee portal: starts at the reset screen, the profile load or the sign-in screen, and
// once a profile is held shows the password choice or the workspace.
import { Suspense, useCallback, useEffect, useState } from 'react';
import type { EmployeeProfile } from './employee-session/employee-profile';
import type { EmployeeSession } from './employee-session/employee-session';
import { PasswordChoiceScreen } from './password-choice/password-choice-screen';
import { PasswordResetScreen } from './password-reset/password-reset-screen';
import { portalSignInAddress, portalStart, signedInScreen } from './portal-start';
import { PortalSignInScreen } from './sign-in/portal-sign-in-screen';
import type { Workspace } from './workspace-slot';
import './portal.css';

interface Props {
  session: EmployeeSession;
  /** The window's address when the portal starts. */
  address: string;
  /** Loads another address in this window. */
  navigate(address: string): void;
  /** The signed-in employee's workspace: a lazy one loads its code only once someone is signed in. */
  workspace: Workspace;
}

type View =
  | { screen: 'reset'; resetToken: string }
  | { screen: 'loading' }
  | { screen: 'sign-in' }
  | { screen: 'signed-in'; profile: EmployeeProfile };

export function EmployeePortal({ session, address, navigate, workspace: WorkspaceView }: Props) {
  const [view, setView] = useState<View>(() => portalStart(address, session.hasToken()));

  useEffect(() => {
    if (view.screen !== 'loading') return;
    const controller = new AbortController();
    session.loadProfile(controller.signal).then(
      (profile) => {
        if (!controller.signal.aborted) setView({ screen: 'signed-in', profile });
      },
      () => {
        if (controller.signal.aborted) return;
        // Whatever went wrong, the held session is of no use: end it and ask again, without an error.
        session.signOut();
        setView({ screen: 'sign-in' });
      },
    );
    return () => controller.abort();
  }, [view.screen, session]);

  const signedIn = useCallback((profile: EmployeeProfile | null) => {
    // A sign-in that answered no profile is fetched like a held token.
    setView(profile ? { screen: 'signed-in', profile } : { screen: 'loading' });
  }, []);

  const replaceProfile = useCallback((profile: EmployeeProfile) => setView({ screen: 'signed-in', profile }), []);

  const signOut = useCallback(() => {
    session.signOut();
    setView({ screen: 'sign-in' });
  }, [session]);

  switch (view.screen) {
    case 'reset':
      return (
        <PasswordResetScreen
          session={session}
          resetToken={view.resetToken}
          signInAddress={portalSignInAddress(address)}
          navigate={navigate}
        />
      );
    case 'loading':
      return <PortalLoading />;
    case 'sign-in':
      return <PortalSignInScreen session={session} onSignedIn={signedIn} />;
    case 'signed-in':
      if (signedInScreen(view.profile) === 'choose-password') {
        return <PasswordChoiceScreen session={session} onProfile={replaceProfile} onSignOut={signOut} />;
      }
      return (
        <Suspense fallback={<PortalLoading />}>
          <WorkspaceView session={session} profile={view.profile} onProfile={replaceProfile} onSignOut={signOut} />
        </Suspense>
      );
  }
}

function PortalLoading() {
  return (
    <p className="vt-portal-loading" role="status">
      Loading…
    </p>
  );
}
