// The player: a modal over the list with the recording's time, length and
// size; a spinner until its video is here, then the video playing by itself.
import { useId } from 'react';
import { formatInstant } from '../../core/local-date-time';
import { CloseIcon } from '../../core/views/icons';
import { LoadingIndicator } from '../../core/views/loading-indicator';
import { Modal } from '../../core/views/modal';
import { isOnDemand, type Recording } from './api';
import { lengthAndSize } from './recording-rules';

interface Props {
  recording: Recording;
  videoUrl: string | null;
  onClose(): void;
}

export const localStart = (recording: Recording): string => formatInstant(recording.startedUtc) ?? recording.startedUtc;

export function RecordingPlayer({ recording, videoUrl, onClose }: Props) {
  const id = useId();
  const when = localStart(recording);
  const details = lengthAndSize(recording) + (isOnDemand(recording) ? ' · On-demand' : '');
  return (
    <Modal labelledBy={`${id}-label`} closable onDismiss={onClose} className="vt-player">
      <span id={`${id}-label`} hidden>
        Recording from {when}
      </span>
      <header className="vt-player__header">
        <div className="vt-player__title">
          <strong>{when}</strong>
          <span className="vt-player__details">{details}</span>
        </div>
        <button type="button" className="vt-player__close" aria-label="Close player" onClick={onClose}>
          <CloseIcon size={16} />
        </button>
      </header>
      <div className="vt-player__body">
        {videoUrl === null ? (
          <LoadingIndicator />
        ) : (
          <video className="vt-player__video" src={videoUrl} controls autoPlay playsInline />
        )}
      </div>
    </Modal>
  );
}
