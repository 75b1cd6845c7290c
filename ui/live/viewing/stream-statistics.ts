// The once-a-second statistics shown over a live picture.
import { UNKNOWN_STATISTIC, type DisplayStatistics, type StatisticsSample } from './viewing-types';

/** One entry of a peer connection's statistics report, by its fields. */
export type StatsEntry = Readonly<Record<string, unknown>>;

function isNumber(value: unknown): value is number {
  return typeof value === 'number' && Number.isFinite(value);
}

function counter(value: unknown): number {
  return isNumber(value) ? value : 0;
}

function milliseconds(seconds: unknown): string {
  return isNumber(seconds) ? `${Math.round(seconds * 1000)} ms` : UNKNOWN_STATISTIC;
}

function isInboundVideo(entry: StatsEntry): boolean {
  return entry.type === 'inbound-rtp' && (entry.kind ?? entry.mediaType) === 'video';
}

/** The first nominated-or-succeeded pair, replaced only by a later nominated one. */
function selectedPair(entries: readonly StatsEntry[]): StatsEntry | null {
  let chosen: StatsEntry | null = null;
  for (const entry of entries) {
    if (entry.type !== 'candidate-pair') continue;
    const nominated = entry.nominated === true;
    if (chosen === null ? nominated || entry.state === 'succeeded' : nominated) chosen = entry;
  }
  return chosen;
}

function codecName(entries: readonly StatsEntry[], video: StatsEntry): string {
  const codec = entries.find((entry) => entry.type === 'codec' && entry.id === video.codecId);
  const mimeType = codec?.mimeType;
  if (typeof mimeType !== 'string') return UNKNOWN_STATISTIC;
  const name = mimeType.replace(/^video\//i, '');
  return name === '' ? UNKNOWN_STATISTIC : name;
}

function resolution(video: StatsEntry): string {
  const { frameWidth: width, frameHeight: height } = video;
  return isNumber(width) && isNumber(height) && width !== 0 && height !== 0 ? `${width}×${height}` : UNKNOWN_STATISTIC;
}

function bitrateText(bitsPerSecond: number): string {
  if (!Number.isFinite(bitsPerSecond) || bitsPerSecond < 0) return UNKNOWN_STATISTIC;
  if (bitsPerSecond >= 1_000_000) return `${(bitsPerSecond / 1_000_000).toFixed(2)} Mbps`;
  return `${Math.round(bitsPerSecond / 1000)} kbps`;
}

function packetLossText(lostDelta: number, receivedDelta: number): string {
  const lost = Math.max(0, lostDelta);
  const received = Math.max(0, receivedDelta);
  return lost + received > 0 ? `${((lost / (lost + received)) * 100).toFixed(1)}%` : '0.0%';
}

export function computeDisplayStatistics(
  report: Iterable<StatsEntry>,
  previous: StatisticsSample | null,
  nowMs: number,
): { statistics: DisplayStatistics; sample: StatisticsSample | null } {
  const entries = [...report];
  const pair = selectedPair(entries);
  const roundTripTime = milliseconds(pair?.currentRoundTripTime);
  const video = entries.filter(isInboundVideo).at(-1);
  if (video === undefined) {
    return {
      statistics: {
        renderedResolution: UNKNOWN_STATISTIC,
        fps: UNKNOWN_STATISTIC,
        bitrate: UNKNOWN_STATISTIC,
        packetLoss: UNKNOWN_STATISTIC,
        jitter: UNKNOWN_STATISTIC,
        roundTripTime,
        codec: UNKNOWN_STATISTIC,
      },
      sample: null,
    };
  }

  const sample: StatisticsSample = {
    timestampMs: nowMs,
    bytesReceived: counter(video.bytesReceived),
    packetsReceived: counter(video.packetsReceived),
    packetsLost: counter(video.packetsLost),
    framesDecoded: counter(video.framesDecoded),
  };
  const interval = previous === null ? 0 : (nowMs - previous.timestampMs) / 1000;
  const since = previous !== null && interval > 0 ? previous : null;

  let fps = UNKNOWN_STATISTIC;
  if (isNumber(video.framesPerSecond)) fps = String(Math.round(video.framesPerSecond));
  else if (since) fps = String(Math.round((sample.framesDecoded - since.framesDecoded) / interval));

  return {
    statistics: {
      renderedResolution: resolution(video),
      fps,
      bitrate: since ? bitrateText(((sample.bytesReceived - since.bytesReceived) * 8) / interval) : UNKNOWN_STATISTIC,
      packetLoss: since
        ? packetLossText(sample.packetsLost - since.packetsLost, sample.packetsReceived - since.packetsReceived)
        : UNKNOWN_STATISTIC,
      jitter: milliseconds(video.jitter),
      roundTripTime,
      codec: codecName(entries, video),
    },
    sample,
  };
}
