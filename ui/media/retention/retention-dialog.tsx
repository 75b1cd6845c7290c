// "Storage & retention" for one kind, opened from its badge; the opening page
// reloads its overview when it closes.
import { useId } from 'react';
import { apiClient } from '../../core/api-client';
import { capabilityCache, type CapabilityCache } from '../../core/capabilities';
import { CloseIcon } from '../../core/views/icons';
import { Modal } from '../../core/views/modal';
import type { Client, RetentionKind } from './api';
import { RetentionPanel } from './retention-panel';
import './retention.css';

export const RETENTION_DIALOG_TITLE = 'Storage & retention';

interface Props {
  kind: RetentionKind;
  onClose(): void;
  client?: Client;
  capabilities?: CapabilityCache;
}

export function RetentionDialog({ kind, onClose, client = apiClient, capabilities = capabilityCache }: Props) {
  const id = useId();
  return (
    <Modal labelledBy={`${id}-title`} closable onDismiss={onClose} className="vt-dialog vt-retention-dialog">
      <div className="vt-retention-dialog__head">
        <h2 id={`${id}-title`} className="vt-dialog__title">
          {RETENTION_DIALOG_TITLE}
        </h2>
        <button type="button" className="vt-retention-dialog__close" aria-label="Close" title="Close" onClick={onClose}>
          <CloseIcon size={16} />
        </button>
      </div>
      <RetentionPanel kinds={[kind]} client={client} capabilities={capabilities} />
    </Modal>
  );
}
