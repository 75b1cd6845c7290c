// The workspace's service calls, each through the employee request function with
// its fixed failure text. Calls that answer the profile answer it read whole.
import { finiteNumber, isFields, positiveNumber, records, text, textOrNone } from '../../core/request/fields';
import { callService, type RequestClient } from '../../core/request/service-call';
import { readEmployeeProfile, type EmployeeProfile } from '../employee-session/employee-profile';

export const SUMMARY_FAILED = 'Failed to load your productivity.';
export const BREAK_CHECK_FAILED = 'Failed to check your break.';
export const BREAK_START_FAILED = 'Failed to start your break.';
export const BREAK_END_FAILED = 'Failed to end your break.';
export const CALENDAR_FAILED = 'Failed to load your calendar.';
export const UNREAD_FAILED = 'Failed to check your messages.';
export const PROFILE_SAVE_FAILED = 'Failed to save your profile.';
export const PHOTO_FAILED = 'Failed to update your profile picture.';

export interface TopApplication {
  applicationName: string;
  totalSeconds: number;
}

export interface ProductivitySummary {
  totalSeconds: number;
  productiveSeconds: number;
  neutralSeconds: number;
  unproductiveSeconds: number;
  unknownSeconds: number;
  topApplications: TopApplication[];
}

export interface BreakRecord {
  startedUtc: string;
  endedUtc: string | null;
  plannedDurationSeconds: number | null;
}

export interface CalendarDay {
  date: string;
  totalSeconds: number;
}

export type ConsentKind = 'audio' | 'remote-control' | 'microphone';

export const CONSENT_FAILED: Record<ConsentKind, string> = {
  audio: 'Failed to update your audio consent.',
  'remote-control': 'Failed to update your remote-control consent.',
  microphone: 'Failed to update your microphone consent.',
};

export interface ProfileChanges {
  displayName: string;
  jobTitle: string;
  phone: string;
}

function jsonBody(value: unknown): string {
  return JSON.stringify(value);
}

export function readSummary(body: unknown): ProductivitySummary | null {
  if (!isFields(body)) return null;
  return {
    totalSeconds: positiveNumber(body.totalSeconds),
    productiveSeconds: positiveNumber(body.productiveSeconds),
    neutralSeconds: positiveNumber(body.neutralSeconds),
    unproductiveSeconds: positiveNumber(body.unproductiveSeconds),
    unknownSeconds: positiveNumber(body.unknownSeconds),
    topApplications: records(body.topApplications).map((app) => ({
      applicationName: text(app.applicationName),
      totalSeconds: positiveNumber(app.totalSeconds),
    })),
  };
}

export function readBreak(body: unknown): BreakRecord | null {
  if (!isFields(body)) return null;
  const planned = body.plannedDurationSeconds;
  return {
    startedUtc: text(body.startedUtc),
    endedUtc: textOrNone(body.endedUtc),
    plannedDurationSeconds: typeof planned === 'number' && Number.isFinite(planned) && planned > 0 ? planned : null,
  };
}

export function readCalendarDays(body: unknown): CalendarDay[] | null {
  if (!isFields(body) || !Array.isArray(body.days)) return null;
  return records(body.days).map((day) => ({ date: text(day.date), totalSeconds: positiveNumber(day.totalSeconds) }));
}

export async function loadSummary(
  client: RequestClient,
  days: number,
  signal?: AbortSignal,
): Promise<ProductivitySummary> {
  const reply = await callService(client, `/api/employee/summary?days=${days}`, SUMMARY_FAILED, { signal });
  return readSummary(await reply.json()) ?? reply.fail();
}

/** The running or last break; none for an empty answer. */
export async function loadActiveBreak(client: RequestClient, signal?: AbortSignal): Promise<BreakRecord | null> {
  const reply = await callService(client, '/api/employee/breaks/active', BREAK_CHECK_FAILED, { signal });
  const raw = await reply.response.text().catch(() => reply.fail());
  if (raw.trim() === '' || raw.trim() === 'null') return null;
  let body: unknown;
  try {
    body = JSON.parse(raw);
  } catch {
    return reply.fail();
  }
  return readBreak(body) ?? reply.fail();
}

export async function startBreak(client: RequestClient, minutes: number): Promise<BreakRecord> {
  const reply = await callService(client, '/api/employee/breaks/start', BREAK_START_FAILED, {
    method: 'POST',
    body: jsonBody({ plannedDurationSeconds: minutes * 60, reason: null }),
  });
  return readBreak(await reply.json()) ?? reply.fail();
}

export async function endBreak(client: RequestClient): Promise<void> {
  await callService(client, '/api/employee/breaks/end', BREAK_END_FAILED, { method: 'POST' });
}

export async function loadCalendar(
  client: RequestClient,
  year: number,
  month: number,
  signal?: AbortSignal,
): Promise<CalendarDay[]> {
  const reply = await callService(client, `/api/employee/calendar?year=${year}&month=${month}`, CALENDAR_FAILED, {
    signal,
  });
  return readCalendarDays(await reply.json()) ?? reply.fail();
}

/** The unread count, or none when the service offers no messaging (404). */
export async function loadUnreadCount(client: RequestClient, signal?: AbortSignal): Promise<number | null> {
  const reply = await callService(client, '/api/employee/messages/unread', UNREAD_FAILED, {
    signal,
    answers: [404],
  });
  if (reply.status === 404) return null;
  const body = await reply.object();
  return Math.floor(positiveNumber(finiteNumber(body.count)));
}

async function profileAnswer(client: RequestClient, path: string, failure: string, body: unknown) {
  const reply = await callService(client, path, failure, { method: 'PUT', body: jsonBody(body) });
  return readEmployeeProfile(await reply.json()) ?? reply.fail();
}

export function saveProfile(client: RequestClient, changes: ProfileChanges): Promise<EmployeeProfile> {
  const body: Record<string, string> = { displayName: changes.displayName.trim() };
  const jobTitle = changes.jobTitle.trim();
  const phone = changes.phone.trim();
  if (jobTitle !== '') body.jobTitle = jobTitle;
  if (phone !== '') body.phone = phone;
  return profileAnswer(client, '/api/employee/me', PROFILE_SAVE_FAILED, body);
}

/** A JPEG data address, or null to remove the picture. */
export function savePhoto(client: RequestClient, avatarUrl: string | null): Promise<EmployeeProfile> {
  return profileAnswer(client, '/api/employee/me/avatar', PHOTO_FAILED, { avatarUrl });
}

export function setConsent(client: RequestClient, kind: ConsentKind, granted: boolean): Promise<EmployeeProfile> {
  return profileAnswer(client, `/api/employee/consent/${kind}`, CONSENT_FAILED[kind], { granted });
}
