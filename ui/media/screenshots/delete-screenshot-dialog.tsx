// Deleting one screenshot, from its tile or from the viewer.
import { DestructiveConfirmDialog } from '../../core/views/destructive-confirm-dialog';
import type { ScreenshotSample } from './api';
import { captureDateTime } from './capture-time';
import { applicationFact } from './screenshot-caption';

export const DELETE_ONE_EXPLANATION =
  'The screenshot image is permanently deleted; the activity record is kept. This cannot be undone.';

interface Props {
  sample: ScreenshotSample;
  employee: string;
  onConfirm(): Promise<void>;
  onClose(): void;
}

export function DeleteScreenshotDialog({ sample, employee, onConfirm, onClose }: Props) {
  return (
    <DestructiveConfirmDialog
      title="Delete screenshot"
      facts={[
        { label: 'Captured', value: captureDateTime(sample.capturedUtc) },
        { label: 'Employee', value: employee },
        { label: 'Application', value: applicationFact(sample) },
      ]}
      explanation={DELETE_ONE_EXPLANATION}
      confirmLabel="Delete screenshot"
      onConfirm={onConfirm}
      onClose={onClose}
    />
  );
}
