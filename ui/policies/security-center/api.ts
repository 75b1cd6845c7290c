// The Security Center's service calls. Each wrapper raises the service's text,
// else its own fixed failure text.
import { finiteNumber, records, text, textOrNone, type Fields } from '../../core/request/fields';
import { callService, type RequestClient } from '../../core/request/service-call';

export const VIOLATIONS_FAILED = 'Failed to load security violations.';
export const CLEAR_FAILED = 'Failed to clear the violation.';
export const TIMER_FAILED = 'Failed to set the auto-release timer.';
export const POSTURE_FAILED = 'Failed to load the security posture.';

export interface SecurityViolation {
  id: string;
  virtualMachineId: string;
  type: string;
  severity: string | null;
  source: string;
  policyLabel: string | null;
  detail: string | null;
  targetUrl: string | null;
  targetApplication: string | null;
  employeeName: string | null;
  windowsUser: string | null;
  detectedUtc: string;
  clearedUtc: string | null;
  lockoutInEffect: boolean;
  requiresLockout: boolean;
  violationLockoutEnabled: boolean;
  autoClearUtc: string | null;
  screenshotRef: string | null;
}

export interface PostureFact {
  label: string;
  value: string;
  ok?: boolean;
}

export interface PostureControl {
  key: string;
  label: string;
  state: string;
  summary: string;
  facts: PostureFact[];
}

export interface SecurityPosture {
  enforcedCount: number;
  totalCount: number;
  generatedUtc: string;
  controls: PostureControl[];
}

function readViolation(f: Fields): SecurityViolation {
  return {
    id: text(f['id']),
    virtualMachineId: text(f['virtualMachineId']),
    type: text(f['type']),
    severity: textOrNone(f['severity']),
    source: text(f['source']),
    policyLabel: textOrNone(f['policyLabel']),
    detail: textOrNone(f['detail']),
    targetUrl: textOrNone(f['targetUrl']),
    targetApplication: textOrNone(f['targetApplication']),
    employeeName: textOrNone(f['employeeName']),
    windowsUser: textOrNone(f['windowsUser']),
    detectedUtc: text(f['detectedUtc']),
    clearedUtc: textOrNone(f['clearedUtc']),
    lockoutInEffect: f['lockoutInEffect'] === true,
    requiresLockout: f['requiresLockout'] === true,
    violationLockoutEnabled: f['violationLockoutEnabled'] === true,
    autoClearUtc: textOrNone(f['autoClearUtc']),
    screenshotRef: textOrNone(f['screenshotRef']),
  };
}

/** Outstanding violations only unless `includeCleared`. */
export async function fetchViolations(
  client: RequestClient,
  includeCleared: boolean,
  signal?: AbortSignal,
): Promise<SecurityViolation[]> {
  const path = includeCleared ? '/api/security-violations' : '/api/security-violations?cleared=false';
  const reply = await callService(client, path, VIOLATIONS_FAILED, { signal });
  return records(await reply.array()).map(readViolation);
}

export async function clearViolation(client: RequestClient, id: string): Promise<void> {
  await callService(client, `/api/security-violations/${encodeURIComponent(id)}/clear`, CLEAR_FAILED, {
    method: 'POST',
  });
}

export async function setLockTimer(client: RequestClient, id: string, minutes: number): Promise<void> {
  await callService(client, `/api/security-violations/${encodeURIComponent(id)}/lock-timer`, TIMER_FAILED, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ minutes }),
  });
}

export async function fetchPosture(client: RequestClient, signal?: AbortSignal): Promise<SecurityPosture> {
  const reply = await callService(client, '/api/security/posture', POSTURE_FAILED, { signal });
  const body = await reply.object();
  return {
    enforcedCount: finiteNumber(body['enforcedCount']),
    totalCount: finiteNumber(body['totalCount']),
    generatedUtc: text(body['generatedUtc']),
    controls: records(body['controls']).map((c) => ({
      key: text(c['key']),
      label: text(c['label']),
      state: text(c['state']),
      summary: text(c['summary']),
      facts: records(c['facts']).map((fact) => {
        const entry: PostureFact = { label: text(fact['label']), value: text(fact['value']) };
        if (typeof fact['ok'] === 'boolean') entry.ok = fact['ok'];
        return entry;
      }),
    })),
  };
}
