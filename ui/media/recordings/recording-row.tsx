// One recording in the list: its start, length and size, "Play", and with the
// deletion capability its check box and delete button.
import { memo } from 'react';
import { PlayIcon, TrashIcon } from '../../core/views/icons';
import { isOnDemand, type Recording } from './api';
import { localStart } from './recording-player';
import { lengthAndSize } from './recording-rules';

interface Props {
  recording: Recording;
  canDelete: boolean;
  selected: boolean;
  playing: boolean;
  onToggle(id: string): void;
  onPlay(recording: Recording): void;
  onDelete(recording: Recording): void;
}

export const RecordingRow = memo(function RecordingRow({
  recording,
  canDelete,
  selected,
  playing,
  onToggle,
  onPlay,
  onDelete,
}: Props) {
  const when = localStart(recording);
  const classes = ['vt-recording'];
  if (playing) classes.push('vt-recording--playing');
  if (selected) classes.push('vt-recording--selected');
  return (
    <li className={classes.join(' ')}>
      {canDelete && (
        <input
          type="checkbox"
          className="vt-recording__check"
          aria-label={`Select recording from ${when}`}
          checked={selected}
          onChange={() => onToggle(recording.id)}
        />
      )}
      <div className="vt-recording__what">
        <span className="vt-recording__when">
          {when}
          {isOnDemand(recording) && <span className="vt-recording__badge">On-demand</span>}
        </span>
        <span className="vt-recording__details">{lengthAndSize(recording)}</span>
      </div>
      <button type="button" className="vt-button vt-recording__play" onClick={() => onPlay(recording)}>
        <PlayIcon /> Play
      </button>
      {canDelete && (
        <button
          type="button"
          className="vt-recording__delete"
          title="Delete recording"
          aria-label={`Delete recording from ${when}`}
          onClick={() => onDelete(recording)}
        >
          <TrashIcon />
        </button>
      )}
    </li>
  );
});
