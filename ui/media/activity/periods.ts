// The analytics periods: each ends now, so "Today" is a rolling 24 hours.

export type PeriodId = 'today' | 'week' | 'month';

export const PERIODS: readonly { id: PeriodId; label: string; hours: number }[] = [
  { id: 'today', label: 'Today', hours: 24 },
  { id: 'week', label: '7 days', hours: 168 },
  { id: 'month', label: '30 days', hours: 720 },
];

export const INITIAL_PERIOD: PeriodId = 'week';

export function periodHours(id: PeriodId): number {
  return PERIODS.find((p) => p.id === id)?.hours ?? 168;
}

/** The period's range up to `now`, as UTC date-time texts. */
export function periodRange(id: PeriodId, now: Date): { fromUtc: string; toUtc: string } {
  const from = new Date(now.getTime() - periodHours(id) * 3_600_000);
  return { fromUtc: from.toISOString(), toUtc: now.toISOString() };
}
