// Where the window cannot play live video (the desktop host, or a browser
// without WebRTC): no ticket is asked for, since one tells the employee they are
// being watched. The same live view opens in the default browser instead.
import { Name } from '../../core/views/name';

interface Props {
  vmName: string;
  onOpenInBrowser(): void;
  onBack(): void;
}

export function HostNotice({ vmName, onOpenInBrowser, onBack }: Props) {
  return (
    <div className="vt-stream vt-stream--notice">
      <div className="vt-stream__state" role="region" aria-labelledby="vt-stream-notice-title">
        <h1 id="vt-stream-notice-title" className="vt-stream__state-title">
          Live video can&apos;t play in this window
        </h1>
        <p className="vt-stream__state-detail">
          Open the live view in your web browser to watch <Name>{vmName}</Name>.
        </p>
        <div className="vt-stream__state-actions">
          <button type="button" className="vt-stream-button vt-stream-button--primary" onClick={onOpenInBrowser}>
            Open in Browser
          </button>
          <button type="button" className="vt-stream-button" onClick={onBack}>
            Back to Console
          </button>
        </div>
      </div>
    </div>
  );
}
