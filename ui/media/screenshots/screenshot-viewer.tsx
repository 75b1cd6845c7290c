// One screenshot full size, stepped through with the arrow keys across pages.
import { useEffect, useId, useRef } from 'react';
import { ChevronIcon, CloseIcon, TrashIcon } from '../../core/views/icons';
import { Modal } from '../../core/views/modal';
import { Name } from '../../core/views/name';
import type { ScreenshotSample } from './api';
import { captureDateTime } from './capture-time';
import { caption } from './screenshot-caption';
import type { ScreenshotServices } from './screenshot-services';
import { ImageFrame } from './screenshot-tile';
import { useScreenshotImage } from './use-screenshot-image';
import type { Direction } from './viewer-moves';

interface Props {
  sample: ScreenshotSample;
  /** "101 of 250", or none while the next page loads. */
  position: string | null;
  canPrevious: boolean;
  canNext: boolean;
  canDelete: boolean;
  /** Another dialog stands over the viewer: its keys are not the viewer's. */
  covered: boolean;
  services: Pick<ScreenshotServices, 'client' | 'imageUrls'>;
  onMove(direction: Direction): void;
  onDelete(sample: ScreenshotSample): void;
  onClose(): void;
}

const STEPS = {
  previous: { word: 'Previous', label: 'Previous screenshot', tooltip: 'Previous (Left arrow)' },
  next: { word: 'Next', label: 'Next screenshot', tooltip: 'Next (Right arrow)' },
} as const;

function StepButton({
  direction,
  enabled,
  onMove,
}: {
  direction: Direction;
  enabled: boolean;
  onMove(direction: Direction): void;
}) {
  const step = STEPS[direction];
  // The chevron points left; turned round it points to the next screenshot.
  const chevron = (
    <span className={direction === 'next' ? 'vt-viewer__flip' : 'vt-viewer__chevron'}>
      <ChevronIcon size={16} />
    </span>
  );
  return (
    <button
      type="button"
      className="vt-button vt-viewer__step"
      aria-label={step.label}
      title={step.tooltip}
      disabled={!enabled}
      onClick={() => onMove(direction)}
    >
      {direction === 'previous' && chevron}
      {step.word}
      {direction === 'next' && chevron}
    </button>
  );
}

export function ScreenshotViewer({
  sample,
  position,
  canPrevious,
  canNext,
  canDelete,
  covered,
  services,
  onMove,
  onDelete,
  onClose,
}: Props) {
  const id = useId();
  const handle = useScreenshotImage(sample.screenshotRef, services);
  const name = caption(sample);
  const latest = useRef({ canPrevious, canNext, covered, onMove });
  latest.current = { canPrevious, canNext, covered, onMove };

  // The arrows work wherever the focus sits inside the page while the viewer is up.
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const now = latest.current;
      if (now.covered || event.altKey || event.ctrlKey || event.metaKey) return;
      if (event.key === 'ArrowLeft' && now.canPrevious) now.onMove('previous');
      else if (event.key === 'ArrowRight' && now.canNext) now.onMove('next');
      else return;
      event.preventDefault();
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, []);

  return (
    <Modal labelledBy={`${id}-label`} closable={!covered} onDismiss={onClose} className="vt-viewer">
      <span id={`${id}-label`} hidden>
        Screenshot viewer
      </span>
      <header className="vt-viewer__head">
        <div className="vt-viewer__title">
          <h2 className="vt-viewer__caption">{name}</h2>
          <p className="vt-viewer__line">
            {captureDateTime(sample.capturedUtc)}
            {sample.windowTitle !== null && (
              <>
                {' · '}
                <Name>{sample.windowTitle}</Name>
              </>
            )}
            {position !== null && ` · ${position}`}
          </p>
        </div>
        <div className="vt-viewer__buttons">
          <StepButton direction="previous" enabled={canPrevious} onMove={onMove} />
          <StepButton direction="next" enabled={canNext} onMove={onMove} />
          {canDelete && (
            <button
              type="button"
              className="vt-button vt-button--danger vt-viewer__delete"
              aria-label="Delete this screenshot"
              onClick={() => onDelete(sample)}
            >
              <TrashIcon size={15} />
              Delete
            </button>
          )}
          <button type="button" className="vt-viewer__close" aria-label="Close" title="Close (Esc)" onClick={onClose}>
            <CloseIcon size={18} />
          </button>
        </div>
      </header>
      <div className="vt-viewer__body">
        <ImageFrame handle={handle} alt={name} className="vt-viewer__image" />
      </div>
      {sample.url !== null && (
        <footer className="vt-viewer__footer">
          <Name>{sample.url}</Name>
        </footer>
      )}
    </Modal>
  );
}
