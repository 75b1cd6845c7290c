// The machine cards, drawn only for the rows near the window's visible part so
// that a fleet of thousands costs what a screenful costs. The list keeps its
// full height, so the page scrolls as if every card were there.
import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import type { Workstation } from '../workstations/workstation';
import { MachineCard } from './machine-card';

export const CARD_HEIGHT = 200;
export const CARD_GAP = 14;
// Wide enough for a long name beside the widest status pill.
export const CARD_MIN_WIDTH = 340;
/** Rows drawn above and below the visible ones, so a quick scroll shows no blank. */
export const OVERSCAN_ROWS = 2;
/** Cards that appear one after another; later cards appear at once. */
export const ENTERING_CARDS = 15;
export const ENTER_STEP_MS = 45;

export interface GridWindow {
  columns: number;
  firstRow: number;
  /** One past the last row drawn. */
  endRow: number;
  totalHeight: number;
}

/**
 * Which rows to draw. `visibleTop` and `visibleBottom` are the window's visible
 * span in the list's own coordinates (0 is the list's top edge).
 */
export function gridWindow(count: number, width: number, visibleTop: number, visibleBottom: number): GridWindow {
  const columns = Math.max(1, Math.floor((width + CARD_GAP) / (CARD_MIN_WIDTH + CARD_GAP)));
  const rows = Math.ceil(count / columns);
  const pitch = CARD_HEIGHT + CARD_GAP;
  const totalHeight = rows === 0 ? 0 : rows * pitch - CARD_GAP;
  const top = Math.max(0, visibleTop);
  const bottom = Math.max(top, visibleBottom);
  const firstRow = Math.min(rows, Math.max(0, Math.floor(top / pitch) - OVERSCAN_ROWS));
  const endRow = Math.min(rows, Math.max(firstRow, Math.ceil(bottom / pitch) + OVERSCAN_ROWS));
  return { columns, firstRow, endRow, totalHeight };
}

export function enterDelay(index: number): number | null {
  return index < ENTERING_CARDS ? ENTER_STEP_MS * Math.min(index, ENTERING_CARDS - 1) : null;
}

interface Span {
  width: number;
  top: number;
  bottom: number;
}

function measure(list: HTMLElement): Span {
  const rect = list.getBoundingClientRect();
  const height = window.innerHeight || document.documentElement.clientHeight;
  return { width: rect.width, top: -rect.top, bottom: height - rect.top };
}

export function MachineGrid({
  machines,
  onView,
}: {
  machines: readonly Workstation[];
  onView(machine: Workstation): void;
}) {
  const list = useRef<HTMLUListElement>(null);
  const [span, setSpan] = useState<Span>({ width: 0, top: 0, bottom: 900 });
  // The appear animation plays once, when the grid first shows.
  const [entering, setEntering] = useState(true);

  const count = machines.length;
  const view = gridWindow(count, span.width, span.top, span.bottom);
  const viewRef = useRef(view);
  viewRef.current = view;

  useLayoutEffect(() => {
    const element = list.current;
    if (!element) return;
    let frame = 0;
    const update = () => {
      frame = 0;
      const next = measure(element);
      const now = viewRef.current;
      const want = gridWindow(count, next.width, next.top, next.bottom);
      // Scrolling within the drawn rows needs no new render.
      if (want.columns !== now.columns || want.firstRow !== now.firstRow || want.endRow !== now.endRow) setSpan(next);
    };
    const schedule = () => {
      if (frame === 0) frame = requestAnimationFrame(update);
    };
    setSpan(measure(element));
    // Capture: the page may scroll inside any ancestor, not only the window.
    window.addEventListener('scroll', schedule, { passive: true, capture: true });
    window.addEventListener('resize', schedule);
    const resize = typeof ResizeObserver === 'function' ? new ResizeObserver(schedule) : null;
    resize?.observe(element);
    return () => {
      if (frame !== 0) cancelAnimationFrame(frame);
      window.removeEventListener('scroll', schedule, { capture: true });
      window.removeEventListener('resize', schedule);
      resize?.disconnect();
    };
  }, [count]);

  useEffect(() => {
    const done = setTimeout(() => setEntering(false), ENTER_STEP_MS * ENTERING_CARDS + 600);
    return () => clearTimeout(done);
  }, []);

  const first = view.firstRow * view.columns;
  const end = Math.min(count, view.endRow * view.columns);
  const cards = [];
  for (let i = first; i < end; i++) {
    const machine = machines[i] as Workstation;
    cards.push(
      <MachineCard
        key={machine.id}
        machine={machine}
        position={i + 1}
        setSize={count}
        enterDelay={entering ? enterDelay(i) : null}
        onView={onView}
      />,
    );
  }
  return (
    <ul
      ref={list}
      className="vt-machine-grid"
      aria-label="Machines"
      style={{
        height: view.totalHeight,
        paddingTop: view.firstRow * (CARD_HEIGHT + CARD_GAP),
        gridTemplateColumns: `repeat(${view.columns}, minmax(0, 1fr))`,
        gridAutoRows: CARD_HEIGHT,
        gap: CARD_GAP,
      }}
    >
      {cards}
    </ul>
  );
}
