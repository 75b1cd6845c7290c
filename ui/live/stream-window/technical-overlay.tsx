// The technical overlay: where the picture comes from and how it travels.
import type { DisplayStatistics } from '../viewing/viewing-types';
import { durationText } from './window-rules';

interface Props {
  sourceResolution: string;
  statistics: DisplayStatistics;
  elapsedSeconds: number;
}

export function overlayRows({ sourceResolution, statistics, elapsedSeconds }: Props): [string, string][] {
  return [
    ['Source resolution', sourceResolution],
    ['Rendered resolution', statistics.renderedResolution],
    ['FPS', statistics.fps],
    ['Bitrate', statistics.bitrate],
    ['Packet loss', statistics.packetLoss],
    ['Jitter', statistics.jitter],
    ['Round-trip time', statistics.roundTripTime],
    ['Codec', statistics.codec],
    ['Session duration', durationText(elapsedSeconds)],
  ];
}

export function TechnicalOverlay(props: Props) {
  return (
    <dl className="vt-stream__overlay" aria-label="Technical details">
      {overlayRows(props).map(([term, value]) => (
        <div key={term} className="vt-stream__overlay-row">
          <dt>{term}</dt>
          <dd>{value}</dd>
        </div>
      ))}
    </dl>
  );
}
