// Shares of tracked time, as whole percentages.

/** The part's share of the whole rounded to a whole percent; 0 when nothing was tracked. */
export function sharePercent(part: number, whole: number): number {
  return whole > 0 ? Math.round((part / whole) * 100) : 0;
}
