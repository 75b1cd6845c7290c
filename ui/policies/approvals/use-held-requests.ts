// A tab's list of held requests: loaded on opening, reloaded silently on a
// timer, and changed by the administrator's decisions. A reload issued before a
// decision never brings the decided request back: only the answer of the most
// recently issued request is shown, whatever order the answers arrive in.
import { useCallback, useEffect, useRef, useState } from 'react';
import { errorMessage } from '../../core/api-error';
import { NewestAnswer } from '../../core/request/newest-answer';
import type { Decision } from './api';

export const RELOAD_EVERY_MS = 15000;

interface Options<T> {
  /** The list changes with this key (the machine). */
  listKey: string;
  load: (signal: AbortSignal) => Promise<T[]>;
  /** The request after the decision, or null when it leaves the list. */
  decide: (item: T, decision: Decision) => Promise<T | null>;
  decisionFailed: (decision: Decision) => string;
  loadFailed: string;
  /** The tab's error line: a failed first load or decision, or null to clear it. */
  showFailure: (text: string | null) => void;
}

export interface HeldRequests<T> {
  /** Null until the first answer. */
  items: T[] | null;
  busy: ReadonlySet<string>;
  decide(item: T, decision: Decision): Promise<void>;
}

export function useHeldRequests<T extends { id: string }>(options: Options<T>): HeldRequests<T> {
  const [items, setItems] = useState<T[] | null>(null);
  const [busy, setBusy] = useState<ReadonlySet<string>>(() => new Set());
  const order = useRef(new NewestAnswer());
  const latest = useRef(options);
  latest.current = options;
  const open = useRef(true);

  const { listKey } = options;
  useEffect(() => {
    open.current = true;
    setItems(null);
    const controller = new AbortController();
    const read = (first: boolean) => {
      const ticket = order.current.issue();
      latest.current.load(controller.signal).then(
        (list) => {
          if (!controller.signal.aborted && order.current.isNewest(ticket)) setItems(list);
        },
        (error: unknown) => {
          if (first && !controller.signal.aborted)
            latest.current.showFailure(errorMessage(error, latest.current.loadFailed));
        },
      );
    };
    read(true);
    const timer = setInterval(() => read(false), RELOAD_EVERY_MS);
    return () => {
      open.current = false;
      controller.abort();
      clearInterval(timer);
    };
  }, [listKey]);

  const decide = useCallback(async (item: T, decision: Decision) => {
    order.current.issue();
    setBusy((current) => new Set(current).add(item.id));
    latest.current.showFailure(null);
    try {
      const after = await latest.current.decide(item, decision);
      if (!open.current) return;
      setItems((list) => {
        if (list === null) return list;
        return after === null ? list.filter((i) => i.id !== item.id) : list.map((i) => (i.id === item.id ? after : i));
      });
    } catch (error) {
      if (open.current) latest.current.showFailure(errorMessage(error, latest.current.decisionFailed(decision)));
    } finally {
      if (open.current)
        setBusy((current) => {
          const next = new Set(current);
          next.delete(item.id);
          return next;
        });
    }
  }, []);

  return { items, busy, decide };
}
