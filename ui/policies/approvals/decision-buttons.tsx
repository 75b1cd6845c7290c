// "Deny" and "Approve" of a held request; both wait, with a spinner, while a
// decision on it is under way.
import type { Decision } from './api';

interface Props {
  subject: string;
  busy: boolean;
  onDecide: (decision: Decision) => void;
}

export function DecisionButtons({ subject, busy, onDecide }: Props) {
  return (
    <div className="vt-held__buttons" aria-busy={busy || undefined}>
      {busy && <span className="vt-spinner" aria-hidden="true" />}
      <button
        type="button"
        className="vt-button vt-button--danger vt-button--small"
        aria-description={subject}
        disabled={busy}
        onClick={() => onDecide('deny')}
      >
        Deny
      </button>
      <button
        type="button"
        className="vt-button vt-button--primary vt-button--small"
        aria-description={subject}
        disabled={busy}
        onClick={() => onDecide('approve')}
      >
        Approve
      </button>
    </div>
  );
}
