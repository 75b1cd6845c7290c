// A tile's picture: always muted, fitted inside the tile's 16:9 frame.
import { useEffect, useRef } from 'react';

export function TileVideo({ stream, hidden }: { stream: MediaStream | null; hidden: boolean }) {
  const video = useRef<HTMLVideoElement>(null);
  useEffect(() => {
    const surface = video.current;
    if (!surface) return;
    surface.muted = true;
    if (surface.srcObject !== stream) surface.srcObject = stream;
    if (stream !== null)
      Promise.resolve()
        .then(() => surface.play())
        .catch(() => undefined);
  }, [stream]);
  return <video ref={video} className="vt-tile__video" muted playsInline autoPlay hidden={hidden} />;
}
