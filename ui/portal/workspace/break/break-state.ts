// The one break state of a workspace, shared by its break cards and the bell.
import { useCallback, useEffect, useRef, useState } from 'react';
import type { RequestClient } from '../../../core/request/service-call';
import { endBreak, loadActiveBreak, startBreak, type BreakRecord } from '../api';
import { DEFAULT_BREAK_MINUTES, isOnBreak } from './break-rules';

export interface BreakState {
  record: BreakRecord | null;
  onBreak: boolean;
  loaded: boolean;
  busy: boolean;
  error: string | null;
  chosenMinutes: number;
  choose(minutes: number): void;
  refresh(): void;
  start(): void;
  end(): void;
}

const failureText = (error: unknown) => (error instanceof Error && error.message !== '' ? error.message : 'Failed.');

export function useBreakState(client: RequestClient): BreakState {
  const [record, setRecord] = useState<BreakRecord | null>(null);
  const [loaded, setLoaded] = useState(false);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [chosenMinutes, choose] = useState<number>(DEFAULT_BREAK_MINUTES);
  const open = useRef(true);

  useEffect(() => {
    open.current = true;
    return () => {
      open.current = false;
    };
  }, []);

  const run = useCallback(async (work: () => Promise<void>) => {
    setBusy(true);
    setError(null);
    try {
      await work();
    } catch (e) {
      if (open.current) setError(failureText(e));
    } finally {
      if (open.current) setBusy(false);
    }
  }, []);

  const refresh = useCallback(() => {
    void run(async () => {
      const answer = await loadActiveBreak(client);
      if (!open.current) return;
      setRecord(answer);
      setLoaded(true);
    });
  }, [client, run]);

  useEffect(() => {
    refresh();
  }, [refresh]);

  const start = useCallback(() => {
    void run(async () => {
      const answer = await startBreak(client, chosenMinutes);
      if (open.current) setRecord(answer);
    });
  }, [client, run, chosenMinutes]);

  const end = useCallback(() => {
    void run(async () => {
      await endBreak(client);
      if (open.current) setRecord(null);
    });
  }, [client, run]);

  return { record, onBreak: isOnBreak(record), loaded, busy, error, chosenMinutes, choose, refresh, start, end };
}
