import { describe, expect, it } from 'vitest';
import { computeDisplayStatistics, type StatsEntry } from './stream-statistics';
import { UNKNOWN_STATISTIC, type DisplayStatistics, type StatisticsSample } from './viewing-types';

const NOW = 50_000;

function video(fields: Record<string, unknown> = {}): StatsEntry {
  return { type: 'inbound-rtp', kind: 'video', id: 'in-video', ...fields };
}

function previousSample(fields: Partial<StatisticsSample> = {}): StatisticsSample {
  return { timestampMs: NOW - 1000, bytesReceived: 0, packetsReceived: 0, packetsLost: 0, framesDecoded: 0, ...fields };
}

function statistics(report: StatsEntry[], previous: StatisticsSample | null = null, now = NOW): DisplayStatistics {
  return computeDisplayStatistics(report, previous, now).statistics;
}

describe('display statistics', () => {
  it.each([
    ['1,500,000 bits per second', 187_500, 1000, '1.50 Mbps'],
    ['exactly 1,000,000 bits per second', 125_000, 1000, '1.00 Mbps'],
    ['999,499 bits per second', 999_499 / 8, 1000, '999 kbps'],
    ['over two seconds', 124_000, 2000, '496 kbps'],
    ['nothing received', 0, 1000, '0 kbps'],
    ['a counter that went back', -10, 1000, UNKNOWN_STATISTIC],
  ])('bitrate: %s', (_name, bytesDelta, intervalMs, expected) => {
    const previous = previousSample({ timestampMs: NOW - intervalMs, bytesReceived: 1_000_000 });
    expect(statistics([video({ bytesReceived: 1_000_000 + bytesDelta })], previous).bitrate).toBe(expected);
  });

  it.each([
    ['none received and none lost', 0, 0, '0.0%'],
    ['one lost of four', 1, 3, '25.0%'],
    ['one lost of three', 1, 2, '33.3%'],
    ['all lost', 5, 0, '100.0%'],
    ['a lost count that went down counts as none', -3, 10, '0.0%'],
    ['a received count that went down counts as none', 2, -10, '100.0%'],
  ])('packet loss: %s', (_name, lostDelta, receivedDelta, expected) => {
    const previous = previousSample({ packetsLost: 10, packetsReceived: 100 });
    const entry = video({ packetsLost: 10 + lostDelta, packetsReceived: 100 + receivedDelta });
    expect(statistics([entry], previous).packetLoss).toBe(expected);
  });

  it.each([
    ['the reported rate, rounded', { framesPerSecond: 29.6, framesDecoded: 500 }, '30'],
    ['from the decoded frames when no rate is reported', { framesDecoded: 524 }, '24'],
  ])('fps: %s', (_name, fields, expected) => {
    expect(statistics([video(fields)], previousSample({ framesDecoded: 500 })).fps).toBe(expected);
  });

  it.each([
    ['no previous sample', null, NOW],
    ['a previous sample at the same time', previousSample({ timestampMs: NOW }), NOW],
    ['a previous sample from the future', previousSample({ timestampMs: NOW + 500 }), NOW],
  ])('without deltas (%s) the rates are unknown', (_name, previous, now) => {
    const shown = statistics([video({ bytesReceived: 9000, framesDecoded: 90, packetsReceived: 50 })], previous, now);
    expect([shown.fps, shown.bitrate, shown.packetLoss]).toEqual([
      UNKNOWN_STATISTIC,
      UNKNOWN_STATISTIC,
      UNKNOWN_STATISTIC,
    ]);
  });

  it.each([
    ['video/VP8', 'VP8'],
    ['VIDEO/H264', 'H264'],
    ['Video/AV1', 'AV1'],
    ['application/x-thing', 'application/x-thing'],
  ])('codec %s reads %s', (mimeType, expected) => {
    const report = [{ type: 'codec', id: 'c1', mimeType }, video({ codecId: 'c1' })];
    expect(statistics(report).codec).toBe(expected);
  });

  it.each([
    ['no codec id', [video()]],
    ['a codec id that names no entry', [{ type: 'codec', id: 'c1', mimeType: 'video/VP8' }, video({ codecId: 'c2' })]],
  ])('codec is unknown with %s', (_name, report) => {
    expect(statistics(report).codec).toBe(UNKNOWN_STATISTIC);
  });

  it.each([
    [{ frameWidth: 1920, frameHeight: 1080 }, '1920×1080'],
    [{ frameWidth: 0, frameHeight: 1080 }, UNKNOWN_STATISTIC],
    [{ frameWidth: 1920 }, UNKNOWN_STATISTIC],
    [{}, UNKNOWN_STATISTIC],
  ])('resolution of %o reads %s', (fields, expected) => {
    expect(statistics([video(fields)]).renderedResolution).toBe(expected);
  });

  it.each([
    [0.0125, '13 ms'],
    [0, '0 ms'],
    ['0.01', UNKNOWN_STATISTIC],
    [undefined, UNKNOWN_STATISTIC],
  ])('jitter of %s seconds reads %s', (jitter, expected) => {
    expect(statistics([video({ jitter })]).jitter).toBe(expected);
  });

  it('the last inbound video entry wins, audio entries and media types are told apart', () => {
    const report = [
      video({ id: 'first', frameWidth: 640, frameHeight: 360 }),
      { type: 'inbound-rtp', kind: 'audio', id: 'sound', frameWidth: 1, frameHeight: 1 },
      { type: 'inbound-rtp', mediaType: 'video', id: 'older-browser', frameWidth: 1280, frameHeight: 720 },
      { type: 'outbound-rtp', kind: 'video', id: 'out', frameWidth: 2, frameHeight: 2 },
    ];
    expect(statistics(report).renderedResolution).toBe('1280×720');
  });

  it.each([
    [
      'the first nominated-or-succeeded pair',
      [
        { type: 'candidate-pair', state: 'in-progress', currentRoundTripTime: 0.9 },
        { type: 'candidate-pair', state: 'succeeded', currentRoundTripTime: 0.012 },
        { type: 'candidate-pair', state: 'succeeded', currentRoundTripTime: 0.5 },
      ],
      '12 ms',
    ],
    [
      'a later nominated pair replaces it',
      [
        { type: 'candidate-pair', state: 'succeeded', currentRoundTripTime: 0.012 },
        { type: 'candidate-pair', state: 'in-progress', nominated: true, currentRoundTripTime: 0.0406 },
      ],
      '41 ms',
    ],
    [
      'a nominated first pair is not replaced by a later succeeded one',
      [
        { type: 'candidate-pair', state: 'in-progress', nominated: true, currentRoundTripTime: 0.03 },
        { type: 'candidate-pair', state: 'succeeded', currentRoundTripTime: 0.5 },
      ],
      '30 ms',
    ],
    ['no usable pair', [{ type: 'candidate-pair', state: 'failed', currentRoundTripTime: 0.2 }], UNKNOWN_STATISTIC],
    ['a pair without a round trip', [{ type: 'candidate-pair', state: 'succeeded' }], UNKNOWN_STATISTIC],
  ])('round trip time: %s', (_name, pairs, expected) => {
    expect(statistics([...pairs, video()]).roundTripTime).toBe(expected);
  });

  it('without inbound video everything but the round trip is unknown and no sample is kept', () => {
    const report = [{ type: 'candidate-pair', nominated: true, currentRoundTripTime: 0.02 }];
    const result = computeDisplayStatistics(report, previousSample(), NOW);
    expect(result.sample).toBeNull();
    expect(result.statistics).toEqual({
      renderedResolution: UNKNOWN_STATISTIC,
      fps: UNKNOWN_STATISTIC,
      bitrate: UNKNOWN_STATISTIC,
      packetLoss: UNKNOWN_STATISTIC,
      jitter: UNKNOWN_STATISTIC,
      roundTripTime: '20 ms',
      codec: UNKNOWN_STATISTIC,
    });
  });

  it('the new sample takes the time and counters, a missing counter counting as 0', () => {
    const { sample } = computeDisplayStatistics([video({ bytesReceived: 700, framesDecoded: 9 })], null, NOW);
    expect(sample).toEqual({
      timestampMs: NOW,
      bytesReceived: 700,
      packetsReceived: 0,
      packetsLost: 0,
      framesDecoded: 9,
    });
  });

  it('a report read from a map of entries, as a peer connection hands it over', () => {
    const report = new Map<string, StatsEntry>([
      ['c1', { type: 'codec', id: 'c1', mimeType: 'video/VP9' }],
      ['v', video({ codecId: 'c1', bytesReceived: 250_000 })],
    ]);
    const shown = statistics([...report.values()], previousSample());
    expect([shown.codec, shown.bitrate]).toEqual(['VP9', '2.00 Mbps']);
  });
});
