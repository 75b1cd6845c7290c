// The Security Center under the shell's own heading: the posture, the violations panel and the statement of
// the monitoring model.
import type { RequestClient } from '../../core/request/service-call';
import type { ImageUrls } from '../../media/screenshots/screenshot-services';
import { PostureSection } from './posture-section';
import { ViolationsPanel } from './violations-panel';
import './security-center.css';

export interface SecurityCenterProps {
  client: RequestClient;
  imageUrls: ImageUrls;
  now(): Date;
  onChanged?(): void;
}

export function SecurityCenterView({ client, imageUrls, now, onChanged }: SecurityCenterProps) {
  return (
    <div className="vt-security">
      <PostureSection client={client} />
      <ViolationsPanel client={client} imageUrls={imageUrls} now={now} onChanged={onChanged} />
      <section className="vt-card" aria-labelledby="vt-model-title">
        <h2 id="vt-model-title">Version 1 — Disclosed, Consent-Gated Monitoring</h2>
        <p>
          VarnelTeam is designed exclusively for authorized, transparent monitoring of company-provided virtual
          machines. Screen viewing is the default; sessions may be <strong>recorded</strong> to the server, and periodic
          task <strong>screenshots</strong> taken, when the owner enables those policies. Two further capabilities —{' '}
          <strong>two-way audio (listen and talk)</strong> <strong>and</strong>{' '}
          <strong>remote mouse and keyboard control</strong> — run only with the owner's policy enabled and the
          employee's own consent, granted from their portal and withdrawable at any time; the gate is enforced at the
          server on every session. Audio captures the machine's own output only — its microphone is never opened. File
          transfer, clipboard access, webcam capture, audio recording to disk, and hidden or stealth monitoring remain{' '}
          <strong>absent</strong> from the agent and the protocol — not features that happen to be switched off.
        </p>
      </section>
    </div>
  );
}
