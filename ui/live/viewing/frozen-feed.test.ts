import { describe, expect, it } from 'vitest';
import { FROZEN_FEED_MS, stallTest } from './frozen-feed';
import type { FrameProgress, StatisticsSample } from './viewing-types';

function sample(timestampMs: number, framesDecoded: number): StatisticsSample {
  return { timestampMs, framesDecoded, bytesReceived: 0, packetsReceived: 0, packetsLost: 0 };
}

const advanced: FrameProgress = { framesDecoded: 300, lastAdvanceMs: 10_000 };

describe('frozen-feed test', () => {
  it.each([
    ['no sample keeps the progress and is not stalled', advanced, null, advanced, false],
    ['no sample and no progress', null, null, null, false],
    [
      'the first sample starts the progress',
      null,
      sample(10_000, 12),
      { framesDecoded: 12, lastAdvanceMs: 10_000 },
      false,
    ],
    ['the same count 5999 ms later is not yet stalled', advanced, sample(15_999, 300), advanced, false],
    ['the same count exactly 6000 ms later is stalled', advanced, sample(16_000, 300), advanced, true],
    ['the same count long after is stalled', advanced, sample(60_000, 300), advanced, true],
    [
      'a new frame clears the stall at once',
      advanced,
      sample(60_000, 301),
      { framesDecoded: 301, lastAdvanceMs: 60_000 },
      false,
    ],
    [
      'a counter that went back counts as a change',
      advanced,
      sample(20_000, 5),
      { framesDecoded: 5, lastAdvanceMs: 20_000 },
      false,
    ],
  ])('%s', (_name, progress, next, expectedProgress, stalled) => {
    expect(stallTest(progress, next)).toEqual({ progress: expectedProgress, stalled });
  });

  it('a feed that stops for the threshold after advancing is reported from then on', () => {
    let progress: FrameProgress | null = null;
    const verdicts: boolean[] = [];
    // One sample a second: frames advance for 3 s, then stop.
    for (let second = 0; second <= 10; second++) {
      const result = stallTest(progress, sample(second * 1000, Math.min(second, 3) * 30));
      progress = result.progress;
      verdicts.push(result.stalled);
    }
    const firstStalled = verdicts.indexOf(true);
    expect(firstStalled * 1000).toBe(3000 + FROZEN_FEED_MS);
    expect(verdicts.slice(firstStalled).every(Boolean)).toBe(true);
  });
});
