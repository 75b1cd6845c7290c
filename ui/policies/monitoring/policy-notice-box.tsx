// Whose policy a machine's switches are: its own, or the global one it follows.
import type { PolicyNotice } from './policy-rules';

export function PolicyNoticeBox({ notice, own }: { notice: PolicyNotice; own: boolean }) {
  return (
    <div className={`vt-mon-notice${own ? ' vt-mon-notice--own' : ''}`}>
      <p className="vt-mon-notice__title">{notice.title}</p>
      <p className="vt-mon-notice__text">{notice.text}</p>
    </div>
  );
}
