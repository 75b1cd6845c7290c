// The list both time-limit views show and the actions on it: one error line,
// one action at a time, a reload after every action, and only the newest
// request's answer shown, so a reload sent before a change cannot bring the old
// state back.
import { useCallback, useEffect, useRef, useState } from 'react';
import { errorMessage } from '../../core/api-error';
import { NewestAnswer } from '../../core/request/newest-answer';

interface Options<T> {
  load(signal: AbortSignal): Promise<T[]>;
  /** The load's fixed failure text. */
  loadFailed: string;
  /** A failed load empties the list instead of keeping the last one. */
  emptyOnFailure?: boolean;
  /** Reloads on this period as well, in milliseconds. */
  everyMs?: number;
}

export interface LimitList<T> {
  /** Null before the first answer. */
  items: T[] | null;
  error: string | null;
  /** What is running: "form", or an action's key such as "restart:{ruleId}". */
  busy: string | null;
  /** Marks itself busy, clears the error line, runs, reloads; true when it succeeded. */
  run(key: string, action: () => Promise<void>, failed: string): Promise<boolean>;
  /** A check that failed before any call. */
  refuse(message: string): void;
}

export function useLimitList<T>({ load, loadFailed, emptyOnFailure = false, everyMs }: Options<T>): LimitList<T> {
  const [items, setItems] = useState<T[] | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState<string | null>(null);
  const newest = useRef(new NewestAnswer());
  const controller = useRef<AbortController | null>(null);
  const busyNow = useRef(false);

  const reload = useCallback(async () => {
    const ticket = newest.current.issue();
    const signal = controller.current?.signal;
    if (!signal || signal.aborted) return;
    try {
      const list = await load(signal);
      if (!signal.aborted && newest.current.isNewest(ticket)) setItems(list);
    } catch (failure) {
      if (signal.aborted || !newest.current.isNewest(ticket)) return;
      setError(errorMessage(failure, loadFailed));
      if (emptyOnFailure) setItems([]);
      else setItems((was) => was ?? []);
    }
  }, [load, loadFailed, emptyOnFailure]);

  useEffect(() => {
    const mine = new AbortController();
    controller.current = mine;
    void reload();
    const timer = everyMs === undefined ? undefined : setInterval(() => void reload(), everyMs);
    return () => {
      mine.abort();
      if (timer !== undefined) clearInterval(timer);
    };
  }, [reload, everyMs]);

  const run = useCallback(
    async (key: string, action: () => Promise<void>, failed: string) => {
      if (busyNow.current) return false;
      busyNow.current = true;
      const signal = controller.current?.signal;
      setBusy(key);
      setError(null);
      // A reload already on its way answers for the state before this change.
      newest.current.issue();
      let failure: string | null = null;
      try {
        await action();
      } catch (problem) {
        failure = errorMessage(problem, failed);
      }
      await reload();
      busyNow.current = false;
      if (signal?.aborted) return false;
      if (failure !== null) setError(failure);
      setBusy(null);
      return failure === null;
    },
    [reload],
  );

  const refuse = useCallback((message: string) => setError(message), []);

  return { items, error, busy, run, refuse };
}
