// The service calls of time limits: the rules, one computer's statuses, and the
// actions on them. Each wrapper raises an ApiError with the service's text, else
// its own fixed failure text.
import { finiteNumber, isFields, records, text, textOrNone, type Fields } from '../../core/request/fields';
import { callForJson, callService, type RequestClient } from '../../core/request/service-call';

export const RULES_FAILED = 'Could not load the time limits.';
export const STATUSES_FAILED = "Could not load this computer's time limits.";
export const ADD_FAILED = 'Could not add the time limit.';
export const SAVE_FAILED = 'Could not save the time limit.';
export const REMOVE_FAILED = 'Could not remove the time limit.';
export const RESTART_FAILED = 'Could not restart the time limit.';
export const ADD_TIME_FAILED = 'Could not give more time.';

export type LimitKind = 'Website' | 'App';
export type LimitRepeat = 'Daily' | 'Once';

export interface TimeLimitRule {
  id: string;
  version: number;
  /** Null for a limit on every computer. */
  virtualMachineId: string | null;
  kind: LimitKind;
  target: string;
  label: string | null;
  allowanceMinutes: number;
  repeat: LimitRepeat;
  enabled: boolean;
}

export interface TimeLimitStatus {
  rule: TimeLimitRule;
  allowanceSeconds: number;
  secondsUsed: number;
  remainingSeconds: number;
  exhausted: boolean;
  periodEndsUtc: string | null;
}

/** What the form sends for a new or changed rule. */
export interface TimeLimitRequest {
  kind: LimitKind;
  target: string;
  label: string | null;
  allowanceMinutes: number;
  repeat: LimitRepeat;
}

export const MORE_TIME_MINUTES = [15, 30, 60] as const;
export type MoreTimeMinutes = (typeof MORE_TIME_MINUTES)[number];

function readRule(fields: Fields): TimeLimitRule {
  return {
    id: text(fields.id),
    version: finiteNumber(fields.version),
    virtualMachineId: textOrNone(fields.virtualMachineId),
    kind: fields.kind === 'App' ? 'App' : 'Website',
    target: text(fields.target),
    label: textOrNone(fields.label),
    allowanceMinutes: finiteNumber(fields.allowanceMinutes),
    repeat: fields.repeat === 'Once' ? 'Once' : 'Daily',
    enabled: fields.enabled !== false,
  };
}

function readStatus(fields: Fields): TimeLimitStatus {
  return {
    rule: readRule(isFields(fields.rule) ? fields.rule : {}),
    allowanceSeconds: finiteNumber(fields.allowanceSeconds),
    secondsUsed: finiteNumber(fields.secondsUsed),
    remainingSeconds: finiteNumber(fields.remainingSeconds),
    exhausted: fields.exhausted === true,
    periodEndsUtc: textOrNone(fields.periodEndsUtc),
  };
}

const rulePath = (ruleId: string) => `/api/timed-access/rules/${encodeURIComponent(ruleId)}`;

export async function fetchRules(client: RequestClient, signal?: AbortSignal): Promise<TimeLimitRule[]> {
  const body = await callForJson(client, '/api/timed-access/rules', RULES_FAILED, { signal });
  return records(body).map(readRule);
}

export async function fetchMachineLimits(
  machineId: string,
  client: RequestClient,
  signal?: AbortSignal,
): Promise<TimeLimitStatus[]> {
  const body = await callForJson(client, `/api/vms/${encodeURIComponent(machineId)}/timed-access`, STATUSES_FAILED, {
    signal,
  });
  return records(body).map(readStatus);
}

/** Saving always switches the rule on: the console offers no way to switch one off. */
function ruleBody(virtualMachineId: string | null, request: TimeLimitRequest) {
  return {
    enabled: true,
    virtualMachineId,
    kind: request.kind,
    target: request.target,
    label: request.label,
    allowanceMinutes: request.allowanceMinutes,
    repeat: request.repeat,
  };
}

export async function addRule(
  virtualMachineId: string | null,
  request: TimeLimitRequest,
  client: RequestClient,
): Promise<TimeLimitRule> {
  const reply = await callService(client, '/api/timed-access/rules', ADD_FAILED, {
    method: 'POST',
    body: JSON.stringify(ruleBody(virtualMachineId, request)),
  });
  return readRule(await reply.object());
}

/** `rule` as it was when editing began: its version lets the service refuse a change on an outdated one. */
export async function saveRule(
  rule: TimeLimitRule,
  request: TimeLimitRequest,
  client: RequestClient,
): Promise<TimeLimitRule> {
  const reply = await callService(client, rulePath(rule.id), SAVE_FAILED, {
    method: 'PUT',
    body: JSON.stringify({ ...ruleBody(rule.virtualMachineId, request), version: rule.version }),
  });
  return readRule(await reply.object());
}

export async function removeRule(ruleId: string, client: RequestClient): Promise<void> {
  await callService(client, rulePath(ruleId), REMOVE_FAILED, { method: 'DELETE' });
}

export async function restartRule(ruleId: string, client: RequestClient): Promise<void> {
  await callService(client, `${rulePath(ruleId)}/restart`, RESTART_FAILED, { method: 'POST' });
}

export async function giveMoreTime(
  machineId: string,
  ruleId: string,
  minutes: MoreTimeMinutes,
  client: RequestClient,
): Promise<void> {
  await callService(
    client,
    `/api/vms/${encodeURIComponent(machineId)}/timed-access/${encodeURIComponent(ruleId)}/add-time`,
    ADD_TIME_FAILED,
    { method: 'POST', body: JSON.stringify({ minutes }) },
  );
}
