// The drawer's recent audit events for the machine, read each time the tab opens.
import { useEffect, useState } from 'react';
import { errorMessage } from '../../core/api-error';
import { formatInstant } from '../../core/local-date-time';
import { fetchRecentActivity, type AuditEvent, type Client } from './api';

export const ACTIVITY_FALLBACK = 'Could not load activity.';

type Load = { kind: 'loading' } | { kind: 'failed'; message: string } | { kind: 'loaded'; events: AuditEvent[] };

export function ActivityTab({ machineId, client }: { machineId: string; client: Client }) {
  const [load, setLoad] = useState<Load>({ kind: 'loading' });
  useEffect(() => {
    const controller = new AbortController();
    fetchRecentActivity(machineId, client, controller.signal).then(
      (events) => {
        if (!controller.signal.aborted) setLoad({ kind: 'loaded', events });
      },
      (error: unknown) => {
        if (!controller.signal.aborted) setLoad({ kind: 'failed', message: errorMessage(error, ACTIVITY_FALLBACK) });
      },
    );
    return () => controller.abort();
  }, [machineId, client]);

  let body;
  if (load.kind === 'loading') body = <p className="vt-drawer__text">Loading…</p>;
  else if (load.kind === 'failed') {
    body = (
      <div className="vt-drawer__failed" role="alert">
        <p className="vt-drawer__empty-title">Could not load activity</p>
        <p className="vt-drawer__text">{load.message}</p>
        <p className="vt-drawer__text">This is not the same as no activity having been recorded.</p>
      </div>
    );
  } else if (load.events.length === 0) body = <p className="vt-drawer__empty-title">No activity recorded</p>;
  else {
    body = (
      <ul className="vt-activity">
        {load.events.map((event, index) => {
          const success = event.result === 'Success';
          const detail = event.sourceAddress ? `${event.result} · ${event.sourceAddress}` : event.result;
          return (
            <li key={event.id || index} className={`vt-activity__row${success ? '' : ' vt-activity__row--failed'}`}>
              <span className="vt-activity__type">{event.eventType || 'Event'}</span>
              <span className="vt-activity__detail">{detail}</span>
              <time className="vt-activity__time" dateTime={event.utcTimestamp}>
                {formatInstant(event.utcTimestamp) ?? event.utcTimestamp}
              </time>
            </li>
          );
        })}
      </ul>
    );
  }
  return (
    <div className="vt-drawer__tab-body">
      <section
        className="vt-drawer__section"
        aria-label="Recent activity"
        aria-busy={load.kind === 'loading' || undefined}
      >
        <h3 className="vt-drawer__section-title">RECENT ACTIVITY</h3>
        {body}
      </section>
    </div>
  );
}
