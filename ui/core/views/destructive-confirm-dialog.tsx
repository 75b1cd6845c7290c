// Confirmation before something is deleted for good: facts, an explanation,
// and optionally a word to type before the confirm button works.
import { useId, useRef, useState, type ReactNode } from 'react';
import { Modal, DialogFailure } from './modal';
import { useRunState } from './run-state';

export const DELETION_FAILED = 'The deletion did not complete.';
export const DELETING = 'Deleting…';

export interface DialogFact {
  label: string;
  value: string;
}

interface Props {
  title: ReactNode;
  facts: readonly DialogFact[];
  explanation: ReactNode;
  /** When given, the confirm button waits until exactly this word is typed. */
  confirmWord?: string;
  confirmLabel: string;
  /** Runs the deletion; a rejection's message is shown inside the dialog. */
  onConfirm(): Promise<void>;
  /** Cancel, Escape, a press beside it, or a finished deletion. */
  onClose(): void;
}

export function WarningMark() {
  return (
    <svg className="vt-dialog__warning" viewBox="0 0 20 20" width="20" height="20" aria-hidden="true" focusable="false">
      <path d="M10 2.5 18.5 17.5h-17z" fill="none" stroke="currentColor" strokeWidth="1.8" strokeLinejoin="round" />
      <path d="M10 8v4.2" stroke="currentColor" strokeWidth="1.8" strokeLinecap="round" />
      <circle cx="10" cy="14.6" r="1" fill="currentColor" />
    </svg>
  );
}

export function DestructiveConfirmDialog({
  title,
  facts,
  explanation,
  confirmWord,
  confirmLabel,
  onConfirm,
  onClose,
}: Props) {
  const id = useId();
  const cancel = useRef<HTMLButtonElement>(null);
  const [typed, setTyped] = useState('');
  const { running, failure, run } = useRunState(DELETION_FAILED);
  const wordOk = confirmWord === undefined || typed.trim() === confirmWord;

  const confirm = async () => {
    if (!wordOk || running) return;
    if (await run(onConfirm)) onClose();
  };

  return (
    <Modal
      labelledBy={`${id}-title`}
      describedBy={`${id}-explanation`}
      closable={!running}
      onDismiss={onClose}
      initialFocus={confirmWord === undefined ? cancel : undefined}
      className="vt-dialog vt-dialog--destructive"
    >
      <h2 id={`${id}-title`} className="vt-dialog__title">
        <WarningMark />
        {title}
      </h2>
      {facts.length > 0 && (
        <dl className="vt-dialog__facts">
          {facts.map((fact) => (
            <div key={fact.label} className="vt-dialog__fact">
              <dt>{fact.label}</dt>
              <dd>{fact.value}</dd>
            </div>
          ))}
        </dl>
      )}
      <p id={`${id}-explanation`} className="vt-dialog__text">
        {explanation}
      </p>
      {confirmWord !== undefined && (
        <div className="vt-dialog__field">
          <label htmlFor={`${id}-word`}>
            Type <strong>{confirmWord}</strong> to confirm
          </label>
          <input
            id={`${id}-word`}
            className="vt-input"
            value={typed}
            autoComplete="off"
            spellCheck={false}
            disabled={running}
            onChange={(event) => setTyped(event.target.value)}
            onKeyDown={(event) => {
              if (event.key === 'Enter') void confirm();
            }}
          />
        </div>
      )}
      <DialogFailure failure={failure} />
      <div className="vt-dialog__buttons">
        <button ref={cancel} type="button" className="vt-button" disabled={running} onClick={onClose}>
          Cancel
        </button>
        <button
          type="button"
          className="vt-button vt-button--danger"
          disabled={!wordOk || running}
          onClick={() => void confirm()}
        >
          {running ? DELETING : confirmLabel}
        </button>
      </div>
    </Modal>
  );
}
