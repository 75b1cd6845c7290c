// The banner above the page content while live status updates are behind or
// not connected at all.
import type { LiveStatus } from './live-status-link';
import './hub.css';

export const RECONNECTING_TITLE = 'Reconnecting to live status';
export const RECONNECTING_TEXT = 'VM states below may be a few seconds behind until this reconnects.';
export const DOWN_TITLE = 'Live status updates are not connected';
export const DOWN_TEXT =
  'The states below are from the last successful load and are no longer updating. A VM could have gone offline or started failing since.';
export const RECONNECT_LABEL = 'Reconnect';

interface Props {
  status: LiveStatus;
  onReconnect(): void;
}

/** Draws nothing while the link is connecting or live. */
export function LiveStatusBanner({ status, onReconnect }: Props) {
  if (status === 'reconnecting') {
    return (
      <div className="live-status-banner live-status-banner--reconnecting" role="status">
        <span className="live-status-banner__mark live-status-banner__mark--spin" aria-hidden="true" />
        <div className="live-status-banner__words">
          <strong className="live-status-banner__title">{RECONNECTING_TITLE}</strong>
          <span className="live-status-banner__text">{RECONNECTING_TEXT}</span>
        </div>
      </div>
    );
  }
  if (status === 'down') {
    return (
      <div className="live-status-banner live-status-banner--down" role="alert">
        <span className="live-status-banner__mark" aria-hidden="true">
          !
        </span>
        <div className="live-status-banner__words">
          <strong className="live-status-banner__title">{DOWN_TITLE}</strong>
          <span className="live-status-banner__text">{DOWN_TEXT}</span>
        </div>
        <button type="button" className="live-status-banner__button" onClick={onReconnect}>
          {RECONNECT_LABEL}
        </button>
      </div>
    );
  }
  return null;
}
