// The once-a-second statistics shown over a live picture.
import type { DisplayStatistics, StatisticsSample } from './viewing-types';

/** One entry of a peer connection's statistics report, by its fields. */
export type StatsEntry = Readonly<Record<string, unknown>>;

export function computeDisplayStatistics(
  _report: Iterable<StatsEntry>,
  _previous: StatisticsSample | null,
  _nowMs: number,
): { statistics: DisplayStatistics; sample: StatisticsSample | null } {
  throw new Error('computeDisplayStatistics is being built');
}
