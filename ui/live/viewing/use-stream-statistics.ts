// The once-a-second statistics and frozen-feed test of one live view, read only
// while its media is connected; "—" and not stalled otherwise.
import { useEffect, useState } from 'react';
import { stallTest as defaultStallTest } from './frozen-feed';
import { computeDisplayStatistics as defaultCompute, type StatsEntry } from './stream-statistics';
import { UNKNOWN_STATISTICS, type DisplayStatistics, type FrameProgress, type StatisticsSample } from './viewing-types';

export const STATISTICS_INTERVAL_MS = 1000;

export interface StatisticsRules {
  computeDisplayStatistics(
    report: Iterable<StatsEntry>,
    previous: StatisticsSample | null,
    nowMs: number,
  ): { statistics: DisplayStatistics; sample: StatisticsSample | null };
  stallTest(
    progress: FrameProgress | null,
    sample: StatisticsSample | null,
  ): { progress: FrameProgress | null; stalled: boolean };
}

const DEFAULT_RULES: StatisticsRules = { computeDisplayStatistics: defaultCompute, stallTest: defaultStallTest };

export function useStreamStatistics(
  pc: RTCPeerConnection | null,
  connected: boolean,
  now: () => number,
  rules: StatisticsRules = DEFAULT_RULES,
): { statistics: DisplayStatistics; stalled: boolean } {
  const [statistics, setStatistics] = useState<DisplayStatistics>(UNKNOWN_STATISTICS);
  const [stalled, setStalled] = useState(false);

  useEffect(() => {
    if (!connected || pc === null) return;
    let closed = false;
    let previous: StatisticsSample | null = null;
    let progress: FrameProgress | null = null;
    const timer = setInterval(() => {
      pc.getStats().then(
        (report) => {
          if (closed) return;
          const result = rules.computeDisplayStatistics([...report.values()] as StatsEntry[], previous, now());
          previous = result.sample;
          const stall = rules.stallTest(progress, result.sample);
          progress = stall.progress;
          setStatistics(result.statistics);
          setStalled(stall.stalled);
        },
        () => undefined,
      );
    }, STATISTICS_INTERVAL_MS);
    return () => {
      closed = true;
      clearInterval(timer);
      setStatistics(UNKNOWN_STATISTICS);
      setStalled(false);
    };
  }, [connected, pc, now, rules]);

  return { statistics, stalled };
}
