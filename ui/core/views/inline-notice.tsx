// A notice line inside a page: success and info close by themselves after
// six seconds, errors stay until dismissed.
import { useEffect } from 'react';
import './views.css';

export type NoticeTone = 'success' | 'error' | 'info';

export const NOTICE_LIFETIME_MS = 6_000;

interface Props {
  tone: NoticeTone;
  text: string;
  onDismiss(): void;
}

export function InlineNotice({ tone, text, onDismiss }: Props) {
  useEffect(() => {
    if (tone === 'error') return;
    const timer = setTimeout(onDismiss, NOTICE_LIFETIME_MS);
    return () => clearTimeout(timer);
    // A new text starts a new lifetime; a new callback identity does not.
  }, [tone, text]);

  return (
    <div className={`vt-notice vt-notice--${tone}`} role={tone === 'error' ? 'alert' : 'status'}>
      <span className="vt-notice__text">{text}</span>
      <button type="button" className="vt-notice__dismiss" onClick={onDismiss}>
        Dismiss
      </button>
    </div>
  );
}
