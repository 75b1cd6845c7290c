import './views.css';

/** A spinner and its words, announced politely. */
export function LoadingIndicator({ text = 'Loading…' }: { text?: string }) {
  return (
    <div className="vt-loading" role="status">
      <span className="vt-spinner" aria-hidden="true" />
      <span>{text}</span>
    </div>
  );
}
