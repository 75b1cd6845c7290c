// The question asked before saving switches that keep maintenance mode on with
// a protection it suspends. Declining leaves the edits unsaved and sends nothing.
import { useId, useRef } from 'react';
import { WarningIcon } from '../../core/views/icons';
import { Modal } from '../../core/views/modal';
import { MAINTENANCE_CONFIRMATION } from './policy-rules';

export const SAVE_ANYWAY = 'Save anyway';

interface Props {
  onConfirm(): void;
  onDecline(): void;
}

export function MaintenanceConfirmDialog({ onConfirm, onDecline }: Props) {
  const id = useId();
  const cancel = useRef<HTMLButtonElement>(null);
  return (
    <Modal labelledBy={`${id}-question`} closable onDismiss={onDecline} initialFocus={cancel} className="vt-dialog">
      <p id={`${id}-question`} className="vt-dialog__text vt-mon-question">
        <span className="vt-dialog__warning">
          <WarningIcon size={18} />
        </span>
        <span>{MAINTENANCE_CONFIRMATION}</span>
      </p>
      <div className="vt-dialog__buttons">
        <button ref={cancel} type="button" className="vt-button" onClick={onDecline}>
          Cancel
        </button>
        <button type="button" className="vt-button vt-button--danger" onClick={onConfirm}>
          {SAVE_ANYWAY}
        </button>
      </div>
    </Modal>
  );
}
