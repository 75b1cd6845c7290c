// A state the picture area shows instead of the picture, with the one action that leaves it.
interface Props {
  role: 'alert' | 'status';
  title: string;
  detail?: string | null;
  action: string;
  onAction(): void;
}

export function PictureState({ role, title, detail, action, onAction }: Props) {
  return (
    <div className="vt-stream__state" role={role}>
      <p className="vt-stream__state-title">{title}</p>
      {detail && <p className="vt-stream__state-detail">{detail}</p>}
      <button type="button" className="vt-stream-button vt-stream-button--primary" onClick={onAction}>
        {action}
      </button>
    </div>
  );
}
