// The snapshot taken when a lock engaged: a thumbnail that opens a full-window
// viewer. The image is released when the row goes away.
import { useEffect, useRef, useState } from 'react';
import type { RequestClient } from '../../core/request/service-call';
import type { ImageUrls } from '../../media/screenshots/screenshot-services';
import { useScreenshotImage } from '../../media/screenshots/use-screenshot-image';

interface Props {
  screenshotRef: string;
  client: RequestClient;
  imageUrls: ImageUrls;
}

const DESCRIPTION = 'Snapshot taken at the moment of the tamper attempt';

/** Fetches only once its row scrolls into view. */
export function ViolationSnapshot(props: Props) {
  const spot = useRef<HTMLDivElement>(null);
  const [inView, setInView] = useState(typeof IntersectionObserver === 'undefined');
  useEffect(() => {
    if (inView || spot.current === null) return;
    const watcher = new IntersectionObserver((entries) => {
      if (entries.some((e) => e.isIntersecting)) setInView(true);
    });
    watcher.observe(spot.current);
    return () => watcher.disconnect();
  }, [inView]);
  return (
    <div ref={spot} className="vt-security__snapshot">
      {inView ? <SnapshotImage {...props} /> : <p className="vt-security__snapshot-note">Loading snapshot…</p>}
    </div>
  );
}

function SnapshotImage({ screenshotRef, client, imageUrls }: Props) {
  const { image, onLoad, onError } = useScreenshotImage(screenshotRef, { client, imageUrls });
  const [enlarged, setEnlarged] = useState(false);
  if (image.state === 'loading') return <p className="vt-security__snapshot-note">Loading snapshot…</p>;
  if (image.state === 'unavailable') return <p className="vt-security__snapshot-note">Snapshot could not be loaded.</p>;
  return (
    <>
      <button
        type="button"
        className="vt-security__thumb"
        title="Click to enlarge the snapshot taken when the lock engaged"
        onClick={() => setEnlarged(true)}
      >
        <img src={image.url} alt={DESCRIPTION} onLoad={onLoad} onError={onError} />
      </button>
      {enlarged && (
        <div
          role="dialog"
          aria-modal="true"
          aria-label="Tamper snapshot"
          className="vt-security__viewer"
          onClick={() => setEnlarged(false)}
        >
          <img src={image.url} alt={DESCRIPTION} />
        </div>
      )}
    </>
  );
}
