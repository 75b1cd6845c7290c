// One screenshot in a day's grid: its image, category, caption and time, and
// with the deletion capability its check box and delete button.
import { memo, type CSSProperties } from 'react';
import { roleColourVar, roleSoftVar } from '../../core/colour-roles';
import { TrashIcon, WarningIcon } from '../../core/views/icons';
import type { ScreenshotSample } from './api';
import { captureDateTime, captureTime } from './capture-time';
import { caption, categoryColour } from './screenshot-caption';
import type { ScreenshotServices } from './screenshot-services';
import { useScreenshotImage } from './use-screenshot-image';

interface Props {
  sample: ScreenshotSample;
  canDelete: boolean;
  selected: boolean;
  services: Pick<ScreenshotServices, 'client' | 'imageUrls'>;
  onOpen(id: string): void;
  onToggle(id: string): void;
  onDelete(sample: ScreenshotSample): void;
}

export function CategoryBadge({ category }: { category: string }) {
  if (category === '') return null;
  const colour = categoryColour(category);
  const style = { '--badge-colour': roleColourVar(colour), '--badge-soft': roleSoftVar(colour) } as CSSProperties;
  return (
    <span className="vt-shots__category" style={style}>
      {category}
    </span>
  );
}

/** The image states every view of a screenshot shares: a spinner, the picture, or "Unavailable". */
export function ImageFrame({
  handle,
  alt,
  className,
}: {
  handle: ReturnType<typeof useScreenshotImage>;
  alt: string;
  className: string;
}) {
  const { image, onLoad, onError } = handle;
  return (
    <>
      {image.state === 'fetched' && (
        <img className={className} src={image.url} alt={alt} onLoad={onLoad} onError={onError} />
      )}
      {(image.state === 'loading' || (image.state === 'fetched' && !image.shown)) && (
        <span className="vt-shots__image-wait">
          <span className="vt-spinner" aria-hidden="true" />
          <span className="visually-hidden">Loading…</span>
        </span>
      )}
      {image.state === 'unavailable' && (
        <span className="vt-shots__unavailable">
          <WarningIcon size={18} />
          Unavailable
        </span>
      )}
    </>
  );
}

export const ScreenshotTile = memo(function ScreenshotTile({
  sample,
  canDelete,
  selected,
  services,
  onOpen,
  onToggle,
  onDelete,
}: Props) {
  const handle = useScreenshotImage(sample.screenshotRef, services);
  const when = captureDateTime(sample.capturedUtc);
  const name = caption(sample);
  const openable = handle.image.state === 'fetched' && handle.image.shown;
  return (
    <li className={`vt-shots__tile${selected ? ' vt-shots__tile--selected' : ''}`} data-screenshot-id={sample.id}>
      <button
        type="button"
        className="vt-shots__frame"
        aria-disabled={!openable || undefined}
        aria-label={`${name}, ${when}`}
        onClick={() => {
          if (openable) onOpen(sample.id);
        }}
      >
        <ImageFrame handle={handle} alt="" className="vt-shots__thumb" />
      </button>
      {canDelete && (
        <input
          type="checkbox"
          className="vt-shots__check vt-shots__tile-check"
          aria-label={`Select screenshot from ${captureTime(sample.capturedUtc)}`}
          checked={selected}
          onChange={() => onToggle(sample.id)}
        />
      )}
      {canDelete && (
        <button
          type="button"
          className="vt-shots__tile-delete"
          title="Delete screenshot"
          aria-label={`Delete screenshot from ${when}`}
          onClick={() => onDelete(sample)}
        >
          <TrashIcon size={15} />
        </button>
      )}
      <div className="vt-shots__tile-text">
        <CategoryBadge category={sample.category} />
        <span className="vt-shots__caption">{name}</span>
        <span className="vt-shots__time">{when}</span>
      </div>
    </li>
  );
});
