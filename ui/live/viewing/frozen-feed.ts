// Whether a live picture has stopped advancing.
import type { FrameProgress, StatisticsSample } from './viewing-types';

export const FROZEN_FEED_MS = 6000;

export function stallTest(
  _progress: FrameProgress | null,
  _sample: StatisticsSample | null,
): { progress: FrameProgress | null; stalled: boolean } {
  throw new Error('stallTest is being built');
}
