import { lazy, Suspense, useCallback, useEffect, useMemo, useRef, useState, useSyncExternalStore } from 'react';
import { SignInScreen } from '../sign-in/sign-in-screen';
import type { OwnAccount } from '../../core/own-account';
import type { ComponentProps } from 'react';
import type { ShellFrame as ShellFrameView } from '../shell/shell-frame';
import type { ConsoleServices } from './console-services';
import { createNavigation } from '../shell/navigation';
import './console-app.css';

type Phase = 'checking' | 'signed-out' | 'signed-in';

// The signed-in frame's code and its stores load only once they are needed, so the sign-in
// screen does not wait for them.
export const loadShellFrame = () => import('../shell/shell-frame');
type FrameProps = Omit<ComponentProps<typeof ShellFrameView>, 'services'>;
function lazyFrame(services: ConsoleServices) {
  return lazy(async () => {
    const [{ ShellFrame }, shell] = await Promise.all([loadShellFrame(), services.loadShell()]);
    return { default: (props: FrameProps) => <ShellFrame services={shell} {...props} /> };
  });
}
const checking = <div className="vt-console-checking" aria-busy="true" />;

/** The console face: restores or asks for the administrator's session. */
export function ConsoleApp({ services }: { services: ConsoleServices }) {
  const [phase, setPhase] = useState<Phase>('checking');
  const [account, setAccount] = useState<OwnAccount | null>(null);
  const ShellFrame = useMemo(() => lazyFrame(services), [services]);
  const sessionExpired = useSyncExternalStore(services.sessionExpired.subscribe, services.sessionExpired.getSnapshot);
  // The current page outlives a sign-out within this window.
  const [navigation] = useState(() => createNavigation(services.address));
  useEffect(() => () => navigation.dispose(), [navigation]);
  // Bumped whenever a signed-in state ends, so late answers of the previous one are dropped.
  const generation = useRef(0);

  useEffect(() => {
    let closed = false;
    services.setUnauthorisedHandler(() => {
      generation.current += 1;
      services.clearHadSession();
      services.sessionExpired.mark();
      setAccount(null);
      setPhase('signed-out');
    });

    if (!services.readHadSession()) {
      setPhase('signed-out');
    } else {
      const started = generation.current;
      services.loadOwnAccount().then(
        (own) => {
          if (closed || started !== generation.current) return;
          setAccount(own);
          setPhase('signed-in');
        },
        () => {
          if (closed) return;
          services.clearHadSession();
          setPhase('signed-out');
        },
      );
    }
    return () => {
      closed = true;
      services.setUnauthorisedHandler(null);
    };
  }, [services]);

  // Inside the desktop host the archiver saves in the background while signed in.
  useEffect(() => {
    const archiver = services.archiver;
    if (phase !== 'signed-in' || !archiver) return;
    void archiver.start();
    return () => archiver.stop();
  }, [phase, services]);

  const signedIn = useCallback(() => {
    services.sessionExpired.clear();
    setPhase('signed-in');
  }, [services]);

  // After a sign-in from the screen the own account is not held yet; its errors are ignored.
  useEffect(() => {
    if (phase !== 'signed-in' || account !== null) return;
    const started = generation.current;
    let closed = false;
    services.loadOwnAccount().then(
      (own) => {
        if (!closed && started === generation.current) setAccount(own);
      },
      () => undefined,
    );
    return () => {
      closed = true;
    };
  }, [phase, account, services]);

  const signOut = useCallback(async () => {
    await services.signOut();
    generation.current += 1;
    setAccount(null);
    services.sessionExpired.clear();
    setPhase('signed-out');
  }, [services]);

  if (phase === 'checking') return checking;
  if (phase === 'signed-out') {
    return <SignInScreen services={services.signIn} sessionExpired={sessionExpired} onSignedIn={signedIn} />;
  }
  return (
    <Suspense fallback={checking}>
      <ShellFrame navigation={navigation} account={account} roleLabel={services.roleLabel} onSignOut={signOut} />
    </Suspense>
  );
}
