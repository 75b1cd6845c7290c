// "Deny" and "Approve" of a held request; both wait, with a spinner, while a
// decision on it is under way.
import type { Decision } from './api';

interface Props {
  subject: string;
  busy: boolean;
  onDecide: (decision: Decision) => void;
}

const BUTTONS: { decision: Decision; label: string; look: string }[] = [
  { decision: 'deny', label: 'Deny', look: 'vt-button--danger' },
  { decision: 'approve', label: 'Approve', look: 'vt-button--primary' },
];

export function DecisionButtons({ subject, busy, onDecide }: Props) {
  return (
    <div className="vt-held__buttons" aria-busy={busy || undefined}>
      {busy && <span className="vt-spinner" aria-hidden="true" />}
      {BUTTONS.map(({ decision, label, look }) => (
        <button
          key={decision}
          type="button"
          className={`vt-button ${look} vt-button--small`}
          aria-description={subject}
          disabled={busy}
          onClick={() => onDecide(decision)}
        >
          {label}
        </button>
      ))}
    </div>
  );
}
