// One violation: its chips, who, the actions on the right and the details below.
import type { RequestClient } from '../../core/request/service-call';
import type { ImageUrls } from '../../media/screenshots/screenshot-services';
import type { SecurityViolation } from './api';
import { ViolationSnapshot } from './violation-snapshot';
import {
  isOutstanding,
  localDateTime,
  lockoutOff,
  remainingText,
  severityBadge,
  violationType,
  whoText,
  type Tone,
} from './violation-rules';

interface Props {
  violation: SecurityViolation;
  now: Date;
  client: RequestClient;
  imageUrls: ImageUrls;
  onRelease(v: SecurityViolation): void;
  onTimer(v: SecurityViolation): void;
}

function Chip({ tone, children, title }: { tone: Tone; children: string; title?: string }) {
  return (
    <span className={`vt-security__chip vt-security__chip--${tone}`} title={title}>
      {children}
    </span>
  );
}

export function ViolationRow({ violation: v, now, client, imageUrls, onRelease, onTimer }: Props) {
  const type = violationType(v.type);
  const severity = severityBadge(v.severity);
  const outstanding = isOutstanding(v);
  return (
    <li className={`vt-security__row${outstanding ? '' : ' vt-security__row--cleared'}`}>
      <div className="vt-security__row-head">
        <div className="vt-security__chips">
          <Chip tone={type.tone}>{type.label}</Chip>
          {severity && <Chip tone={severity.tone}>{severity.label}</Chip>}
          {v.source === 'VarnelDns' && v.policyLabel !== null && <span>by {v.policyLabel}</span>}
          {v.lockoutInEffect && <Chip tone="red">LOCKED</Chip>}
          {lockoutOff(v) && (
            <Chip
              tone="amber"
              title="This violation would hold a full-screen notice, but Violation lockout is switched off for this machine."
            >
              LOCKOUT OFF
            </Chip>
          )}
          {outstanding && v.autoClearUtc !== null && (
            <Chip tone="blue" title={`Auto-releases at ${localDateTime(v.autoClearUtc)}`}>
              {`AUTO-RELEASE ${remainingText(v.autoClearUtc, now)}`}
            </Chip>
          )}
          <strong>{whoText(v)}</strong>
        </div>
        <div className="vt-security__actions">
          {!outstanding && <span>CLEARED {localDateTime(v.clearedUtc!)}</span>}
          {outstanding && v.lockoutInEffect && v.autoClearUtc === null && (
            <button type="button" className="vt-button" onClick={() => onTimer(v)}>
              Put a timer
            </button>
          )}
          {outstanding && (
            <button type="button" className="vt-button vt-button--primary" onClick={() => onRelease(v)}>
              {v.lockoutInEffect ? 'Unfreeze' : 'Clear'}
            </button>
          )}
        </div>
      </div>
      <p>{v.detail ?? 'No further detail was reported.'}</p>
      {v.targetUrl !== null && <p>Site: {v.targetUrl}</p>}
      {v.targetApplication !== null && <p>Application: {v.targetApplication}</p>}
      <p className="vt-security__when">
        {localDateTime(v.detectedUtc)}
        {v.windowsUser !== null && ` · ${v.windowsUser}`}
        {v.screenshotRef === null && ' · no snapshot'}
      </p>
      {v.screenshotRef !== null && (
        <ViolationSnapshot screenshotRef={v.screenshotRef} client={client} imageUrls={imageUrls} />
      )}
    </li>
  );
}
