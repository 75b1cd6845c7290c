// The red line in which a failed load or action shows its text.
export function FailureLine({ text }: { text: string }) {
  return (
    <p className="vt-activity-failure" role="alert">
      {text}
    </p>
  );
}
