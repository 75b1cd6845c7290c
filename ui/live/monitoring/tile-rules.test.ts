import { describe, expect, it } from 'vitest';
import type { AppliedQuality, DisplayStatistics, MediaState } from '../viewing/viewing-types';
import { LATENCY_HINT, qualityHint, statisticsItems } from './statistics-line';
import {
  isLive,
  NO_PRESENCE,
  presenceAnswered,
  presenceFailed,
  presenceFooter,
  VIEWING_UNKNOWN,
  VIEWING_UNKNOWN_HINT,
} from './tile-presence';
import { liveViewWanted, tileAlert, tileState } from './tile-state';

describe("a tile's state", () => {
  it.each([
    [false, false, 'idle', 'notConnected'],
    [false, true, 'connected', 'notConnected'],
    [true, false, 'idle', 'ready'],
    [true, false, 'failed', 'ready'],
    [true, true, 'idle', 'connecting'],
    [true, true, 'connecting', 'connecting'],
    [true, true, 'connected', 'watching'],
    [true, true, 'failed', 'failed'],
  ] as const)('connected %s, viewing %s, media %s: %s', (connected, viewing, media, state) => {
    expect(tileState(connected, viewing, media)).toBe(state);
  });

  it.each([
    [true, true, true],
    [true, false, false],
    [false, true, false],
    [false, false, false],
  ])('connected %s and viewing %s want a live view: %s', (connected, viewing, wanted) => {
    expect(liveViewWanted(connected, viewing)).toBe(wanted);
  });
});

describe("a watched tile's alert strip", () => {
  it.each([
    ['connected', null, false, null],
    ['connected', null, true, 'No new frames — feed may be frozen'],
    ['connected', 'PausedLocked', true, 'Paused — screen locked'],
    ['connected', 'CaptureFailed', false, 'Capture failed'],
    ['connected', 'Capturing', true, 'No new frames — feed may be frozen'],
    ['connecting', 'PausedLocked', true, null],
    ['failed', null, true, null],
  ] as const)('media %s, capture %s, stalled %s: %s', (media, capture, stalled, text) => {
    expect(tileAlert(media as MediaState, capture, stalled)).toBe(text);
  });
});

describe("a tile's presence", () => {
  const live = { notificationState: 'LiveMonitoringActive', activeViewerCount: 2 };
  const idle = { notificationState: 'Idle', activeViewerCount: 0 };

  it.each([
    ['nothing known yet', NO_PRESENCE, null, false],
    ['a live answer', presenceAnswered(live), { text: '2 viewing', hint: null }, true],
    ['an idle answer', presenceAnswered(idle), null, false],
    [
      'a failure before any answer',
      presenceFailed(NO_PRESENCE),
      { text: VIEWING_UNKNOWN, hint: VIEWING_UNKNOWN_HINT },
      false,
    ],
    ['a failure after a live answer', presenceFailed(presenceAnswered(live)), { text: '2 viewing', hint: null }, true],
    ['a failure after an idle answer', presenceFailed(presenceAnswered(idle)), null, false],
  ] as const)('%s', (_case, state, footer, isLiveNow) => {
    expect(presenceFooter(state)).toEqual(footer);
    expect(isLive(state)).toBe(isLiveNow);
  });

  it('a success after a failure clears the unreachable flag', () => {
    expect(presenceAnswered(idle).unreachable).toBe(false);
    expect(presenceFailed(presenceAnswered(idle))).toEqual({ presence: idle, unreachable: true });
  });
});

describe("a tile's statistics line", () => {
  const statistics: DisplayStatistics = {
    renderedResolution: '480×270',
    fps: '15',
    bitrate: '1.50 Mbps',
    packetLoss: '0.0%',
    jitter: '3 ms',
    roundTripTime: '4 ms',
    codec: 'VP8',
  };
  const thumbnail: AppliedQuality = { profile: 'Thumbnail', maxWidth: 480, maxHeight: 270, targetFps: 15 };
  const native: AppliedQuality = { profile: 'Native', maxWidth: 0, maxHeight: 0, targetFps: 30 };

  it('reads the applied profile and the measured figures', () => {
    expect(statisticsItems(thumbnail, statistics)).toEqual([
      { key: 'quality', text: 'Quality Thumbnail', hint: 'Server-applied profile: 480×270 @ 15 fps' },
      { key: 'fps', text: 'FPS 15', hint: null },
      { key: 'bitrate', text: 'Bitrate 1.50 Mbps', hint: null },
      { key: 'latency', text: 'Latency 4 ms', hint: LATENCY_HINT },
    ]);
  });

  it.each([
    [thumbnail, 'Server-applied profile: 480×270 @ 15 fps'],
    [native, 'Server-applied profile: native resolution @ 30 fps'],
    [null, null],
  ])('the quality hint for %j is %s', (applied, hint) => {
    expect(qualityHint(applied)).toBe(hint);
  });

  it('reads a dash without an applied quality', () => {
    expect(statisticsItems(null, statistics)[0]?.text).toBe('Quality —');
  });
});
