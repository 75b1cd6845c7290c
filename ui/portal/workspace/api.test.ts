import { describe, expect, it } from 'vitest';
import { json, ok, routedFetch, status, type Route } from '../../core/testing/fake-fetch';
import { createEmployeeSession } from '../employee-session/employee-session';
import { memoryStore } from '../../core/testing/memory-store';
import {
  BREAK_CHECK_FAILED,
  CONSENT_FAILED,
  loadActiveBreak,
  loadCalendar,
  loadSummary,
  loadUnreadCount,
  PROFILE_SAVE_FAILED,
  saveProfile,
  setConsent,
  startBreak,
  SUMMARY_FAILED,
} from './api';

function rig(routes: Record<string, Route | Route[]>) {
  const fake = routedFetch(routes);
  const session = createEmployeeSession({
    origin: 'http://service.test',
    fetch: fake.fetch,
    store: memoryStore({ 'varnelpro.employee.token': 'tok' }).guarded,
  });
  return { session, calls: fake.calls };
}

const raw =
  (body: string | null, code = 200): Route =>
  () =>
    new Response(body, { status: code });

describe('the current break', () => {
  it.each([
    ['an empty body', raw(''), null],
    ['no content', raw(null, 204), null],
    ['a JSON null', raw('null'), null],
    [
      'a running break',
      ok({ startedUtc: '2026-12-16T10:00:00Z', endedUtc: null, plannedDurationSeconds: 900 }),
      { startedUtc: '2026-12-16T10:00:00Z', endedUtc: null, plannedDurationSeconds: 900 },
    ],
    [
      'a record without a plan',
      ok({ startedUtc: '2026-12-16T10:00:00Z' }),
      { startedUtc: '2026-12-16T10:00:00Z', endedUtc: null, plannedDurationSeconds: null },
    ],
  ])('%s', async (_name, route, expected) => {
    const r = rig({ 'GET /api/employee/breaks/active': route });
    expect(await loadActiveBreak(r.session)).toEqual(expected);
  });

  it.each([
    ['a body that is not JSON', raw('<html>'), BREAK_CHECK_FAILED],
    ['a refusal with a message', status(500, { message: 'Down.' }), 'Down.'],
  ])('%s fails with its text', async (_name, route, text) => {
    const r = rig({ 'GET /api/employee/breaks/active': route });
    await expect(loadActiveBreak(r.session)).rejects.toThrow(text);
  });

  it('starts a break of the chosen minutes with no reason', async () => {
    const r = rig({ 'POST /api/employee/breaks/start': ok({ startedUtc: 'x', plannedDurationSeconds: 1800 }) });
    await startBreak(r.session, 30);
    expect(r.calls[0]?.body).toEqual({ plannedDurationSeconds: 1800, reason: null });
    expect(r.calls[0]?.headers.get('authorization')).toBe('Bearer tok');
  });
});

describe('the unread count', () => {
  it.each([
    ['a count', ok({ count: 3 }), 3],
    ['no messaging at the service', status(404, { message: 'Not found' }), null],
    ['a count of the wrong kind', ok({ count: 'many' }), 0],
  ])('%s', async (_name, route, expected) => {
    const r = rig({ 'GET /api/employee/messages/unread': route });
    expect(await loadUnreadCount(r.session)).toBe(expected);
  });

  it('raises other refusals', async () => {
    const r = rig({ 'GET /api/employee/messages/unread': status(500) });
    await expect(loadUnreadCount(r.session)).rejects.toThrow('Failed to check your messages.');
  });
});

describe('summary and calendar', () => {
  it('asks for the days and reads the summary, negative figures as 0', async () => {
    const r = rig({
      'GET /api/employee/summary': ok({
        totalSeconds: 60,
        productiveSeconds: -5,
        topApplications: [{ applicationName: 'Code', totalSeconds: 30 }, 'junk'],
      }),
    });
    const summary = await loadSummary(r.session, 14);
    expect(r.calls[0]?.url).toBe('http://service.test/api/employee/summary?days=14');
    expect(summary).toMatchObject({ totalSeconds: 60, productiveSeconds: 0, neutralSeconds: 0 });
    expect(summary.topApplications).toEqual([{ applicationName: 'Code', totalSeconds: 30 }]);
  });

  it.each([
    ['a summary that is a list', 'GET /api/employee/summary', ok([]), SUMMARY_FAILED],
    ['a calendar without days', 'GET /api/employee/calendar', ok({}), 'Failed to load your calendar.'],
  ])('%s fails with the fixed text', async (_name, key, route, text) => {
    const r = rig({ [key]: route });
    const attempt = key.includes('summary') ? loadSummary(r.session, 7) : loadCalendar(r.session, 2026, 12);
    await expect(attempt).rejects.toThrow(text);
  });

  it('asks for the month by year and number', async () => {
    const r = rig({ 'GET /api/employee/calendar': ok({ days: [{ date: '2026-12-01T00:00:00Z', totalSeconds: 5 }] }) });
    expect(await loadCalendar(r.session, 2026, 12)).toEqual([{ date: '2026-12-01T00:00:00Z', totalSeconds: 5 }]);
    expect(r.calls[0]?.url).toContain('year=2026&month=12');
  });
});

describe('calls that answer the profile', () => {
  const profile = { displayName: 'Ada', email: 'a@x.test', status: 'Active' };

  it.each([
    [
      'trims the fields and leaves out empty ones',
      { displayName: ' Ada B ', jobTitle: '  ', phone: '' },
      { displayName: 'Ada B' },
    ],
    [
      'sends job title and phone when given',
      { displayName: 'Ada', jobTitle: ' Tester ', phone: ' 555 ' },
      { displayName: 'Ada', jobTitle: 'Tester', phone: '555' },
    ],
  ])('saving the profile %s', async (_name, changes, body) => {
    const r = rig({ 'PUT /api/employee/me': ok(profile) });
    expect((await saveProfile(r.session, changes)).displayName).toBe('Ada');
    expect(r.calls[0]?.body).toEqual(body);
  });

  it.each([
    ['audio', '/api/employee/consent/audio'],
    ['remote-control', '/api/employee/consent/remote-control'],
    ['microphone', '/api/employee/consent/microphone'],
  ] as const)('the %s consent goes to its own address with its own failure', async (kind, path) => {
    const r = rig({ [`PUT ${path}`]: [ok(profile), () => json(500, {})] });
    await setConsent(r.session, kind, true);
    expect(r.calls[0]?.body).toEqual({ granted: true });
    await expect(setConsent(r.session, kind, false)).rejects.toThrow(CONSENT_FAILED[kind]);
  });

  it('a save answered without a profile fails with the fixed text', async () => {
    const r = rig({ 'PUT /api/employee/me': ok('saved') });
    await expect(saveProfile(r.session, { displayName: 'A', jobTitle: '', phone: '' })).rejects.toThrow(
      PROFILE_SAVE_FAILED,
    );
  });
});
