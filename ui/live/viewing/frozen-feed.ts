// Whether a live picture has stopped advancing.
import type { FrameProgress, StatisticsSample } from './viewing-types';

export const FROZEN_FEED_MS = 6000;

export function stallTest(
  progress: FrameProgress | null,
  sample: StatisticsSample | null,
): { progress: FrameProgress | null; stalled: boolean } {
  if (sample === null) return { progress, stalled: false };
  if (progress === null || progress.framesDecoded !== sample.framesDecoded) {
    return { progress: { framesDecoded: sample.framesDecoded, lastAdvanceMs: sample.timestampMs }, stalled: false };
  }
  return { progress, stalled: sample.timestampMs - progress.lastAdvanceMs >= FROZEN_FEED_MS };
}
