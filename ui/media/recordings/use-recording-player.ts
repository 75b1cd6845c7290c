// The player's state: which recording is open and its video. Only one video is
// held at a time: a new playback, closing, and the list going away each
// release the one before (abort its download, revoke its URL).
import { useCallback, useEffect, useRef, useState } from 'react';
import { errorMessage } from '../../core/api-error';
import { CONTENT_FAILED, fetchRecordingContent, type Client, type Recording } from './api';
import type { VideoUrls } from './recordings-services';

export interface PlayerState {
  recording: Recording;
  /** The video's local URL; null while it downloads. */
  videoUrl: string | null;
}

export interface RecordingPlayer {
  open: PlayerState | null;
  play(recording: Recording): void;
  close(): void;
}

export function useRecordingPlayer(
  client: Client,
  urls: VideoUrls,
  onFailure: (message: string) => void,
): RecordingPlayer {
  const [open, setOpen] = useState<PlayerState | null>(null);
  const held = useRef<{ controller: AbortController; url: string | null } | null>(null);
  const latestFailure = useRef(onFailure);
  latestFailure.current = onFailure;

  const release = useCallback(() => {
    const current = held.current;
    held.current = null;
    if (current === null) return;
    current.controller.abort();
    if (current.url !== null) urls.revoke(current.url);
  }, [urls]);

  const close = useCallback(() => {
    release();
    setOpen(null);
  }, [release]);

  const play = useCallback(
    (recording: Recording) => {
      release();
      const mine = { controller: new AbortController(), url: null as string | null };
      held.current = mine;
      setOpen({ recording, videoUrl: null });
      fetchRecordingContent(recording.id, client, mine.controller.signal).then(
        (video) => {
          if (held.current !== mine) return;
          mine.url = urls.create(video);
          setOpen({ recording, videoUrl: mine.url });
        },
        (error: unknown) => {
          if (held.current !== mine) return;
          held.current = null;
          setOpen(null);
          latestFailure.current(errorMessage(error, CONTENT_FAILED));
        },
      );
    },
    [client, urls, release],
  );

  // Leaving the list releases the video as well.
  useEffect(() => release, [release]);

  return { open, play, close };
}
