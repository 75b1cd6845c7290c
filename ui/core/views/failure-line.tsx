// The red line that says why a load, a save or an action failed, in the
// service's words or the fallback; nothing while there is no failure.
import './views.css';

export function FailureLine({ text }: { text: string | null }) {
  if (text === null) return null;
  return (
    <p className="vt-failure-line" role="alert">
      {text}
    </p>
  );
}
