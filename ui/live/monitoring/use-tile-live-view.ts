// A tile's live view as its view draws it: started while wanted, ended when no
// longer wanted or when the tile goes, its statistics read once a second while
// the picture plays, and its session stopped when the page itself goes.
import { useEffect, useRef, useState } from 'react';
import { useStreamStatistics } from '../viewing/use-stream-statistics';
import type { AppliedQuality, DisplayStatistics, LiveViewHandle, MediaState } from '../viewing/viewing-types';
import { startTileLiveView, type TileViewingServices } from './tile-live-view';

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

  const { statistics, stalled } = useStreamStatistics(handle?.pc ?? null, media === 'connected', now);

  return { media, applied, stream, statistics, stalled };
}
