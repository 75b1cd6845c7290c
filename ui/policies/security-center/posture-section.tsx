// The security posture, read once when the page opens. A failure shows nothing
// assumed: no posture at all.
import { useEffect, useState } from 'react';
import { errorMessage } from '../../core/api-error';
import type { RequestClient } from '../../core/request/service-call';
import { fetchPosture, POSTURE_FAILED, type PostureFact, type SecurityPosture } from './api';
import { controlState, postureSentence } from './posture-rules';
import { localTime } from './violation-rules';

type Reading = { state: 'loading' } | { state: 'failed'; text: string } | { state: 'read'; posture: SecurityPosture };

const NOTHING_ASSUMED =
  ' Nothing is shown below rather than a cached or assumed result: an unverified control must not be presented as an active one.';

function factTone(fact: PostureFact): string {
  if (fact.ok === false) return 'vt-security__fact--bad';
  if (fact.ok === true) return 'vt-security__fact--ok';
  return 'vt-security__fact--muted';
}

export function PostureSection({ client }: { client: RequestClient }) {
  const [reading, setReading] = useState<Reading>({ state: 'loading' });
  const [expanded, setExpanded] = useState<string | null>(null);

  useEffect(() => {
    const controller = new AbortController();
    fetchPosture(client, controller.signal).then(
      (posture) => setReading({ state: 'read', posture }),
      (error: unknown) => {
        if (!controller.signal.aborted)
          setReading({ state: 'failed', text: errorMessage(error, POSTURE_FAILED) + NOTHING_ASSUMED });
      },
    );
    return () => controller.abort();
  }, [client]);

  if (reading.state === 'loading')
    return (
      <section className="vt-card" role="status">
        Reading the security posture from the API...
      </section>
    );
  if (reading.state === 'failed')
    return (
      <section className="vt-card" role="alert">
        <h2>Security posture unavailable</h2>
        <p>{reading.text}</p>
      </section>
    );
  const { posture } = reading;
  return (
    <>
      <section className="vt-card vt-security__summary" aria-label="Verified controls">
        <p className="vt-security__eyebrow">VERIFIED CONTROLS</p>
        <p className="vt-security__count">{`${posture.enforcedCount} / ${posture.totalCount}`}</p>
        <p>{postureSentence(posture)}</p>
        <p className="vt-security__muted">Read from the API at {localTime(posture.generatedUtc)}</p>
      </section>
      <section className="vt-card" aria-labelledby="vt-controls-title">
        <h2 id="vt-controls-title">Security Controls</h2>
        <p>
          Reported by the backend. These are not switches: this page describes what the system does, it does not
          configure it.
        </p>
        <ul className="vt-security__controls">
          {posture.controls.map((c) => {
            const chip = controlState(c.state);
            const open = expanded === c.key;
            return (
              <li key={c.key}>
                <button
                  type="button"
                  className="vt-security__control"
                  aria-expanded={open}
                  onClick={() => setExpanded(open ? null : c.key)}
                >
                  <span>{c.label}</span>
                  <span className={`vt-security__chip vt-security__chip--${chip.tone}`}>{chip.label}</span>
                </button>
                {open && (
                  <div className="vt-security__control-body">
                    <p>{c.summary}</p>
                    <dl>
                      {c.facts.map((f) => (
                        <div key={f.label}>
                          <dt>{f.label}</dt>
                          <dd className={factTone(f)}>{f.value}</dd>
                        </div>
                      ))}
                    </dl>
                  </div>
                )}
              </li>
            );
          })}
        </ul>
      </section>
    </>
  );
}
