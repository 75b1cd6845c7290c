// A tile's live view as its view draws it: started while wanted, ended when no
// longer wanted or when the tile goes, its statistics read once a second while
// the picture plays, and its session stopped when the page itself goes.
import { useEffect, useRef, useState } from 'react';
import { stallTest } from '../viewing/frozen-feed';
import { computeDisplayStatistics } from '../viewing/stream-statistics';
import { UNKNOWN_STATISTICS } from '../stream-window/technical-overlay';
import type {
  AppliedQuality,
  DisplayStatistics,
  FrameProgress,
  LiveViewHandle,
  MediaState,
  StatisticsSample,
} from '../viewing/viewing-types';
import { startTileLiveView, type TileViewingServices } from './tile-live-view';

export const STATISTICS_INTERVAL_MS = 1000;

export interface TileLiveViewState {
  media: MediaState;
  applied: AppliedQuality | null;
  stream: MediaStream | null;
  statistics: DisplayStatistics;
  stalled: boolean;
}

export function useTileLiveView(
  vmId: string,
  wanted: boolean,
  services: TileViewingServices,
  onSessionEnded: () => void,
  now: () => number = Date.now,
): TileLiveViewState {
  const [media, setMedia] = useState<MediaState>('idle');
  const [applied, setApplied] = useState<AppliedQuality | null>(null);
  const [handle, setHandle] = useState<LiveViewHandle | null>(null);
  const [stream, setStream] = useState<MediaStream | null>(null);
  const [statistics, setStatistics] = useState<DisplayStatistics>(UNKNOWN_STATISTICS);
  const [stalled, setStalled] = useState(false);
  const ended = useRef(onSessionEnded);
  ended.current = onSessionEnded;

  useEffect(() => {
    if (!wanted) return;
    const view = startTileLiveView(vmId, services, {
      onMedia: setMedia,
      onApplied: setApplied,
      onHandle: setHandle,
      onStream: setStream,
      onSessionEnded: () => ended.current(),
    });
    // Closing, reloading or leaving for the live window: the employee's notice must not stay up.
    const leave = () => view.endOnUnload();
    window.addEventListener('pagehide', leave);
    window.addEventListener('beforeunload', leave);
    return () => {
      window.removeEventListener('pagehide', leave);
      window.removeEventListener('beforeunload', leave);
      view.end();
      setStream(null);
    };
  }, [vmId, wanted, services]);

  const connected = media === 'connected';
  useEffect(() => {
    if (!connected || handle === null) return;
    let closed = false;
    let previous: StatisticsSample | null = null;
    let progress: FrameProgress | null = null;
    const timer = setInterval(() => {
      handle.pc.getStats().then(
        (report) => {
          if (closed) return;
          const result = computeDisplayStatistics([...report.values()] as Record<string, unknown>[], previous, now());
          previous = result.sample;
          const stall = stallTest(progress, result.sample);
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
  }, [connected, handle, now]);

  return { media, applied, stream, statistics, stalled };
}
