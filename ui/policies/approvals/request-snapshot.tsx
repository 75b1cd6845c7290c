// The snapshot of the screen taken when a request was held: fetched as an
// image blob while the card is shown, released when it goes away.
import type { RequestClient } from '../../core/request/service-call';
import type { ImageUrls } from '../../media/screenshots/screenshot-services';
import { useScreenshotImage } from '../../media/screenshots/use-screenshot-image';

interface Props {
  screenshotRef: string | null;
  description: string;
  client: RequestClient;
  imageUrls: ImageUrls;
}

export function RequestSnapshot({ screenshotRef, description, client, imageUrls }: Props) {
  const { image, onLoad, onError } = useScreenshotImage(screenshotRef, { client, imageUrls });
  return (
    <div className="vt-held__snapshot">
      {image.state === 'fetched' && (
        <img src={image.url} alt={description} width={132} height={84} onLoad={onLoad} onError={onError} />
      )}
      {image.state === 'unavailable' && <span className="vt-held__no-snapshot">no snapshot</span>}
    </div>
  );
}
