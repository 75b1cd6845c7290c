// A labelled value with a Copy button, and the hook that tells the user when
// the clipboard refused.
import { useCallback, useEffect, useRef, useState } from 'react';
import { copyToClipboard, type ClipboardWriter } from './clipboard';

export interface CopyState {
  /** The label of the value copied last, or none. */
  copied: string | null;
  failure: string | null;
  copy(label: string, value: string): Promise<void>;
}

export function useCopy(clipboard: ClipboardWriter): CopyState {
  const [copied, setCopied] = useState<string | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  const open = useRef(true);
  useEffect(
    () => () => {
      open.current = false;
    },
    [],
  );
  const copy = useCallback(
    async (label: string, value: string) => {
      const refused = await copyToClipboard(value, clipboard);
      if (!open.current) return;
      setFailure(refused);
      setCopied(refused === null ? label : null);
    },
    [clipboard],
  );
  return { copied, failure, copy };
}

/** The outcome of the last copy, announced politely; the failure as an alert. */
export function CopyStatus({ state }: { state: CopyState }) {
  if (state.failure) {
    return (
      <p className="vt-drawer__error" role="alert">
        {state.failure}
      </p>
    );
  }
  return (
    <p className="vt-drawer__copied" role="status">
      {state.copied ? `${state.copied} copied to the clipboard.` : ''}
    </p>
  );
}

interface Props {
  label: string;
  value: string;
  state: CopyState;
  secret?: boolean;
}

export function CopyRow({ label, value, state, secret = false }: Props) {
  return (
    <div className="vt-copy-row">
      <span className="vt-copy-row__label">{label}</span>
      <code className={`vt-copy-row__value${secret ? ' vt-copy-row__value--secret' : ''}`}>{value}</code>
      <button
        type="button"
        className="vt-button vt-button--small"
        aria-label={`Copy ${label}`}
        onClick={() => void state.copy(label, value)}
      >
        Copy
      </button>
    </div>
  );
}
