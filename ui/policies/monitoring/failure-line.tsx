// The line that says why a load or a save failed, in the service's words or the fallback.
export function FailureLine({ text }: { text: string | null }) {
  if (text === null) return null;
  return (
    <p className="vt-mon-error" role="alert">
      {text}
    </p>
  );
}
