// A number that counts from its old value to its new one, unless the system
// asks for reduced motion.
import { useEffect, useRef, useState } from 'react';
import { formatCount } from '../format/numbers';

export const COUNT_DURATION_MS = 900;

/** Cubic ease-out. */
export function easeOutCubic(t: number): number {
  const clamped = Math.min(1, Math.max(0, t));
  return 1 - (1 - clamped) ** 3;
}

/** The value shown `elapsed` ms into a count from `from` to `to`. */
export function countingValue(from: number, to: number, elapsed: number): number {
  return from + (to - from) * easeOutCubic(elapsed / COUNT_DURATION_MS);
}

function prefersReducedMotion(): boolean {
  return globalThis.matchMedia?.('(prefers-reduced-motion: reduce)').matches === true;
}

interface Props {
  value: number;
  format?: (value: number) => string;
  reducedMotion?: () => boolean;
}

export function CountingNumber({ value, format = formatCount, reducedMotion = prefersReducedMotion }: Props) {
  const [shown, setShown] = useState(value);
  const shownRef = useRef(value);

  useEffect(() => {
    const from = shownRef.current;
    const set = (next: number) => {
      shownRef.current = next;
      setShown(next);
    };
    if (from === value || reducedMotion() || typeof globalThis.requestAnimationFrame !== 'function') {
      set(value);
      return;
    }
    let frame = 0;
    let start: number | null = null;
    const step = (time: number) => {
      start ??= time;
      const elapsed = time - start;
      if (elapsed >= COUNT_DURATION_MS) {
        set(value);
        return;
      }
      set(countingValue(from, value, elapsed));
      frame = requestAnimationFrame(step);
    };
    frame = requestAnimationFrame(step);
    return () => cancelAnimationFrame(frame);
  }, [value, reducedMotion]);

  // Whole numbers while counting; the final value as given.
  const display = shown === value ? value : Math.round(shown);
  return (
    <span className="vt-counting-number">
      <span aria-hidden="true">{format(display)}</span>
      <span className="visually-hidden">{format(value)}</span>
    </span>
  );
}
