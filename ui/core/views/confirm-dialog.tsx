// The simple confirmation dialog: a question about one subject, answered by
// "Cancel" or the page's own confirm button.
import { useId, useRef, type ReactNode } from 'react';
import { Modal, DialogFailure } from './modal';
import { useRunState } from './run-state';

export const ACTION_FAILED = 'Action failed.';

interface Props {
  title: string;
  /** The thing the action applies to, on its own line. */
  subject: ReactNode;
  explanation: string;
  confirmLabel: string;
  busyLabel: string;
  /** Drawn in the alert colour (removals). */
  danger?: boolean;
  onConfirm(): Promise<void>;
  /** Cancel, Escape, a press beside it, or a finished action. */
  onClose(): void;
}

export function ConfirmDialog({
  title,
  subject,
  explanation,
  confirmLabel,
  busyLabel,
  danger = false,
  onConfirm,
  onClose,
}: Props) {
  const id = useId();
  const cancel = useRef<HTMLButtonElement>(null);
  const { running, failure, run } = useRunState(ACTION_FAILED);

  const confirm = async () => {
    if (await run(onConfirm)) onClose();
  };

  return (
    <Modal
      labelledBy={`${id}-title`}
      describedBy={`${id}-explanation`}
      closable={!running}
      onDismiss={onClose}
      initialFocus={cancel}
      className="vt-dialog"
    >
      <h2 id={`${id}-title`} className="vt-dialog__title">
        {title}
      </h2>
      <p className="vt-dialog__subject">{subject}</p>
      <p id={`${id}-explanation`} className="vt-dialog__text">
        {explanation}
      </p>
      <DialogFailure failure={failure} />
      <div className="vt-dialog__buttons">
        <button ref={cancel} type="button" className="vt-button" disabled={running} onClick={onClose}>
          Cancel
        </button>
        <button
          type="button"
          className={`vt-button ${danger ? 'vt-button--danger' : 'vt-button--primary'}`}
          disabled={running}
          onClick={() => void confirm()}
        >
          {running ? busyLabel : confirmLabel}
        </button>
      </div>
    </Modal>
  );
}
