// Deleting one recording: the facts of what goes, then the deletion itself.
import { formatBytes } from '../../core/format/bytes';
import { DestructiveConfirmDialog } from '../../core/views/destructive-confirm-dialog';
import { deleteRecording, type Client, type Recording } from './api';
import { localStart } from './recording-player';
import { formatDuration } from './recording-rules';

interface Props {
  recording: Recording;
  employee: string;
  client: Client;
  onDeleted(recording: Recording): void;
  onClose(): void;
}

export function RecordingDeleteDialog({ recording, employee, client, onDeleted, onClose }: Props) {
  return (
    <DestructiveConfirmDialog
      title="Delete recording"
      facts={[
        { label: 'Recording', value: localStart(recording) },
        { label: 'Employee', value: employee },
        { label: 'Length', value: formatDuration(recording.durationSeconds) },
        { label: 'Storage freed', value: formatBytes(recording.sizeBytes) },
      ]}
      explanation="The recording and its video file are permanently deleted. This cannot be undone, and the deletion is recorded in the audit log."
      confirmLabel="Delete recording"
      onConfirm={async () => {
        await deleteRecording(recording.id, client);
        onDeleted(recording);
      }}
      onClose={onClose}
    />
  );
}
