// One screenshot's image for as long as the view that shows it: fetched with
// the session's token, handed to <img> as an object URL, and the URL revoked
// when the view goes away or shows another screenshot.
import { useCallback, useEffect, useState } from 'react';
import { fetchScreenshotImage } from './api';
import type { ScreenshotServices } from './screenshot-services';

export type ScreenshotImage =
  | { state: 'loading' }
  | { state: 'unavailable' }
  /** Fetched; `shown` once the browser has drawn it. */
  | { state: 'fetched'; url: string; shown: boolean };

export interface ImageHandle {
  image: ScreenshotImage;
  /** The <img> decoded it. */
  onLoad(): void;
  /** The bytes were no image the browser can draw. */
  onError(): void;
}

export function useScreenshotImage(
  screenshotRef: string | null,
  services: Pick<ScreenshotServices, 'client' | 'imageUrls'>,
): ImageHandle {
  const [image, setImage] = useState<ScreenshotImage>(() =>
    screenshotRef === null ? { state: 'unavailable' } : { state: 'loading' },
  );
  const { client, imageUrls } = services;

  useEffect(() => {
    if (screenshotRef === null) {
      setImage({ state: 'unavailable' });
      return;
    }
    setImage({ state: 'loading' });
    const controller = new AbortController();
    let url: string | null = null;
    fetchScreenshotImage(client, screenshotRef, controller.signal).then(
      (blob) => {
        if (controller.signal.aborted) return;
        url = imageUrls.create(blob);
        setImage({ state: 'fetched', url, shown: false });
      },
      () => {
        if (!controller.signal.aborted) setImage({ state: 'unavailable' });
      },
    );
    return () => {
      controller.abort();
      if (url !== null) imageUrls.revoke(url);
    };
  }, [screenshotRef, client, imageUrls]);

  const onLoad = useCallback(
    () => setImage((current) => (current.state === 'fetched' ? { ...current, shown: true } : current)),
    [],
  );
  const onError = useCallback(() => setImage({ state: 'unavailable' }), []);
  return { image, onLoad, onError };
}
