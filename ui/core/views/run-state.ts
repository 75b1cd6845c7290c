// The busy/failure state that the console's dialogs share: one run at a
// time, a failure's text (or the dialog's own) shown inside, late results of
// a closed dialog dropped.
import { useCallback, useEffect, useRef, useState } from 'react';
import { errorMessage } from '../api-error';

export interface RunState {
  running: boolean;
  failure: string | null;
  /** Resolves true when the action succeeded (and the dialog is still open). */
  run(action: () => Promise<void>): Promise<boolean>;
}

export function useRunState(fallback: string): RunState {
  const [running, setRunning] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const busy = useRef(false);
  const open = useRef(true);

  useEffect(() => {
    open.current = true;
    return () => {
      open.current = false;
    };
  }, []);

  const run = useCallback(
    async (action: () => Promise<void>) => {
      if (busy.current) return false;
      busy.current = true;
      setRunning(true);
      setFailure(null);
      try {
        await action();
        return open.current;
      } catch (error) {
        if (open.current) setFailure(errorMessage(error, fallback));
        return false;
      } finally {
        busy.current = false;
        if (open.current) setRunning(false);
      }
    },
    [fallback],
  );

  return { running, failure, run };
}
