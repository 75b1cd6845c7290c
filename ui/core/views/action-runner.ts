// One page action at a time, with the busy flag, the error line and the
// success notice that the page draws.
import { useCallback, useEffect, useRef, useState } from 'react';
import { errorMessage } from '../api-error';

export const SOMETHING_WENT_WRONG = 'Something went wrong.';

export interface ActionRunner {
  busy: boolean;
  error: string | null;
  notice: string | null;
  /** Ignored while another action runs; resolves true on success. */
  run(action: () => Promise<unknown>, successNotice?: string): Promise<boolean>;
  setError(text: string | null): void;
  setNotice(text: string | null): void;
}

/** `fallback` is the error line's text for a failure that carries no message of its own. */
export function useActionRunner(fallback: string = SOMETHING_WENT_WRONG): ActionRunner {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [notice, setNotice] = useState<string | null>(null);
  const running = useRef(false);
  const mounted = useRef(true);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const run = useCallback(
    async (action: () => Promise<unknown>, successNotice?: string) => {
      if (running.current) return false;
      running.current = true;
      setBusy(true);
      setError(null);
      setNotice(null);
      try {
        await action();
        if (mounted.current && successNotice !== undefined) setNotice(successNotice);
        return true;
      } catch (failure) {
        if (mounted.current) setError(errorMessage(failure, fallback));
        return false;
      } finally {
        running.current = false;
        if (mounted.current) setBusy(false);
      }
    },
    [fallback],
  );

  return { busy, error, notice, run, setError, setNotice };
}
