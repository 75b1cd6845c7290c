// The state of one employee's screenshots: the page, the date range, what the
// last load brought, the selection and the open screenshot. A load that
// finishes after the page, the range or the employee changed is dropped.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { errorMessage } from '../../core/api-error';
import {
  fetchScreenshotDays,
  fetchScreenshotPage,
  PAGE_FAILED,
  type ScreenshotDay,
  type ScreenshotSample,
  type UtcRange,
} from './api';
import { appliedRange, utcOffsetMinutes } from './date-range';
import { keptSelection, loadOutcome, toggledGroup, toggledOne } from './page-load';
import type { ScreenshotServices } from './screenshot-services';
import { pendingTarget, viewerMove, type Direction, type PendingMove } from './viewer-moves';

export interface WorkstationScreenshots {
  page: number;
  from: string;
  to: string;
  range: UtcRange | null;
  /** The shown page's screenshots, or none while a load runs. */
  samples: ScreenshotSample[] | null;
  totalCount: number;
  days: ScreenshotDay[];
  /** Whether any load has finished, so that the counts mean something. */
  loaded: boolean;
  error: string | null;
  selected: ReadonlySet<string>;
  /** The open screenshot and its place on the page (-1 while its page loads). */
  open: { sample: ScreenshotSample; index: number } | null;
  goToPage(page: number): void;
  setFrom(date: string): void;
  setTo(date: string): void;
  clearRange(): void;
  reload(): void;
  toggle(id: string): void;
  toggleGroup(ids: readonly string[]): void;
  clearSelection(): void;
  openSample(id: string): void;
  closeViewer(): void;
  canMove(direction: Direction): boolean;
  move(direction: Direction): void;
}

const NO_SELECTION: ReadonlySet<string> = new Set();

export function useWorkstationScreenshots(
  vmId: string,
  services: Pick<ScreenshotServices, 'client' | 'now'>,
): WorkstationScreenshots {
  const [page, setPage] = useState(1);
  const [from, setFromDate] = useState('');
  const [to, setToDate] = useState('');
  const [reloads, setReloads] = useState(0);
  const [samples, setSamples] = useState<ScreenshotSample[] | null>(null);
  const [totalCount, setTotalCount] = useState(0);
  const [days, setDays] = useState<ScreenshotDay[]>([]);
  const [loaded, setLoaded] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [selected, setSelected] = useState<ReadonlySet<string>>(NO_SELECTION);
  const [openSnapshot, setOpenSnapshot] = useState<ScreenshotSample | null>(null);
  const pending = useRef<PendingMove | null>(null);
  const { client, now } = services;

  const range = useMemo(() => appliedRange(from, to), [from, to]);
  const fromUtc = range?.fromUtc ?? null;
  const toUtc = range?.toUtc ?? null;

  useEffect(() => {
    const controller = new AbortController();
    const signal = controller.signal;
    const shownRange = fromUtc !== null && toUtc !== null ? { fromUtc, toUtc } : null;
    setSamples(null);
    setError(null);
    Promise.all([
      fetchScreenshotPage(client, vmId, page, shownRange, signal),
      fetchScreenshotDays(client, vmId, utcOffsetMinutes(now()), signal),
    ]).then(
      ([answer, dayList]) => {
        if (signal.aborted) return;
        const outcome = loadOutcome(page, answer.items.length, answer.totalCount);
        if (outcome.kind === 'goTo') {
          setPage(outcome.page);
          return;
        }
        setSamples(answer.items);
        setTotalCount(answer.totalCount);
        setDays(dayList);
        setLoaded(true);
        setSelected((current) =>
          keptSelection(
            current,
            answer.items.map((sample) => sample.id),
          ),
        );
        const move = pending.current;
        pending.current = null;
        if (move !== null) {
          const target = pendingTarget(move, answer.items);
          setOpenSnapshot(answer.items.find((sample) => sample.id === target) ?? null);
        } else {
          // A screenshot that went with a reload takes the viewer with it.
          setOpenSnapshot((current) =>
            current === null ? null : (answer.items.find((sample) => sample.id === current.id) ?? null),
          );
        }
      },
      (failure: unknown) => {
        if (signal.aborted) return;
        pending.current = null;
        setError(errorMessage(failure, PAGE_FAILED));
      },
    );
    return () => controller.abort();
  }, [client, now, vmId, page, fromUtc, toUtc, reloads]);

  const index = openSnapshot === null || samples === null ? -1 : samples.findIndex((s) => s.id === openSnapshot.id);
  const open = openSnapshot === null ? null : { sample: openSnapshot, index };

  const movement = useCallback(
    (direction: Direction) => {
      if (samples === null || index < 0) return null;
      return viewerMove(direction, page, index, samples.length, totalCount);
    },
    [samples, index, page, totalCount],
  );

  const move = useCallback(
    (direction: Direction) => {
      const next = movement(direction);
      if (next === null || samples === null) return;
      if (next.kind === 'open') {
        setOpenSnapshot(samples[next.index] ?? null);
        return;
      }
      pending.current = next.pending;
      setPage(next.page);
    },
    [movement, samples],
  );

  const changeRange = (change: () => void) => {
    change();
    setPage(1);
  };

  return {
    page,
    from,
    to,
    range,
    samples,
    totalCount,
    days,
    loaded,
    error,
    selected,
    open,
    goToPage: setPage,
    setFrom: (date) => changeRange(() => setFromDate(date)),
    setTo: (date) => changeRange(() => setToDate(date)),
    clearRange: () =>
      changeRange(() => {
        setFromDate('');
        setToDate('');
      }),
    reload: useCallback(() => setReloads((n) => n + 1), []),
    toggle: useCallback((id: string) => setSelected((current) => toggledOne(current, id)), []),
    toggleGroup: useCallback((ids: readonly string[]) => setSelected((current) => toggledGroup(current, ids)), []),
    clearSelection: useCallback(() => setSelected(NO_SELECTION), []),
    openSample: useCallback(
      (id: string) => setOpenSnapshot(samples?.find((sample) => sample.id === id) ?? null),
      [samples],
    ),
    closeViewer: useCallback(() => {
      pending.current = null;
      setOpenSnapshot(null);
    }, []),
    canMove: (direction) => movement(direction) !== null,
    move,
  };
}
