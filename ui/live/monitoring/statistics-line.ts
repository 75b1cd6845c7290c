// The statistics line under a watched tile's picture.
import { UNKNOWN_STATISTIC, type AppliedQuality, type DisplayStatistics } from '../viewing/viewing-types';

export const LATENCY_HINT = 'Round-trip time on the selected ICE candidate pair.';
export const SECURE_TEXT = 'Secure';

export interface StatisticsItem {
  key: 'quality' | 'fps' | 'bitrate' | 'latency';
  text: string;
  hint: string | null;
}

export function appliedSize(applied: AppliedQuality): string {
  return applied.maxWidth === 0 ? 'native resolution' : `${applied.maxWidth}×${applied.maxHeight}`;
}

export function qualityHint(applied: AppliedQuality | null): string | null {
  if (applied === null) return null;
  return `Server-applied profile: ${appliedSize(applied)} @ ${applied.targetFps} fps`;
}

export function statisticsItems(applied: AppliedQuality | null, statistics: DisplayStatistics): StatisticsItem[] {
  return [
    { key: 'quality', text: `Quality ${applied?.profile ?? UNKNOWN_STATISTIC}`, hint: qualityHint(applied) },
    { key: 'fps', text: `FPS ${statistics.fps}`, hint: null },
    { key: 'bitrate', text: `Bitrate ${statistics.bitrate}`, hint: null },
    { key: 'latency', text: `Latency ${statistics.roundTripTime}`, hint: LATENCY_HINT },
  ];
}
