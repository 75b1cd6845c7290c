// The three duration texts of activity: the analytics', the samples' and the reports'.

/** Analytics: whole hours and the remaining minutes rounded; "<1m" for a positive blink. */
export function analyticsDuration(seconds: number): string {
  const s = Math.max(0, seconds);
  const h = Math.floor(s / 3600);
  // A half minute rounds down, so half a minute of tracking still reads "<1m".
  const m = Math.ceil((s % 3600) / 60 - 0.5);
  if (h === 0 && m === 0) return s > 0 ? '<1m' : '0m';
  return h === 0 ? `${m}m` : `${h}h ${m}m`;
}

/** Samples: "1h 5m", "4m 12s" or "37s" (seconds rounded, never below 0). */
export function sampleDuration(seconds: number): string {
  const s = Math.max(0, Math.round(seconds));
  const h = Math.floor(s / 3600);
  const m = Math.floor((s % 3600) / 60);
  if (h > 0) return `${h}h ${m}m`;
  if (m > 0) return `${m}m ${s % 60}s`;
  return `${s}s`;
}

/** Reports: "3h 5m", "2h" for whole hours, else "45m" (whole minutes). */
export function reportDuration(seconds: number): string {
  const s = Math.max(0, seconds);
  const h = Math.floor(s / 3600);
  const m = Math.floor((s % 3600) / 60);
  if (h > 0 && m > 0) return `${h}h ${m}m`;
  if (h > 0) return `${h}h`;
  return `${m}m`;
}
