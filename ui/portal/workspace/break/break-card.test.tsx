import '@testing-library/jest-dom/vitest';
import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { RequestClient } from '../../../core/request/service-call';
import { json, ok, status, type Route } from '../../../core/testing/fake-fetch';
import { signedInRig } from '../../testing/employee-rig';
import { BreakCard } from './break-card';
import { useBreakState } from './break-state';

const NOW = Date.parse('2026-12-16T12:00:00Z');
const ago = (seconds: number) => new Date(NOW - seconds * 1000).toISOString();
const record = (startedSecondsAgo: number, planned: number | null = 900, endedUtc: string | null = null) => ({
  startedUtc: ago(startedSecondsAgo),
  endedUtc,
  plannedDurationSeconds: planned,
});

function Harness({ client }: { client: RequestClient }) {
  return <BreakCard state={useBreakState(client)} />;
}

function card(routes: Record<string, Route | Route[]>) {
  const fake = signedInRig(routes);
  render(<Harness client={fake.session} />);
  return { ...fake, user: userEvent.setup() };
}

describe('the break card', () => {
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(NOW);
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it.each([
    ['no break', () => new Response('', { status: 200 }), 'You are currently working.', null, null],
    ['an ended break', ok(record(600, 900, ago(60))), 'You are currently working.', null, null],
    [
      'a break within its plan',
      ok(record(125)),
      'You are on a break.',
      '00:02:05',
      'of 15 min · screen keeps recording',
    ],
    [
      'a break over its plan',
      ok(record(3725, 300)),
      'You are on a break.',
      '01:02:05',
      'Over your planned 5 min · screen keeps recording',
    ],
    [
      'a break whose start the clock has not reached',
      ok(record(-20)),
      'You are on a break.',
      '00:00:00',
      'of 15 min · screen keeps recording',
    ],
  ])('shows %s', async (_name, answer, statusText, timer, line) => {
    card({ 'GET /api/employee/breaks/active': answer });
    expect(await screen.findByText(statusText)).toBeInTheDocument();
    if (timer === null) {
      expect(screen.getByRole('button', { name: 'Take a Break' })).toBeEnabled();
      expect(screen.queryByRole('timer')).toBeNull();
    } else {
      expect(screen.getByRole('timer')).toHaveTextContent(timer);
      expect(screen.getByText(line as string)).toBeInTheDocument();
    }
  });

  it('starts a break of the chosen length, then ends it', async () => {
    const { user, calls } = card({
      'GET /api/employee/breaks/active': () => new Response(null, { status: 204 }),
      'POST /api/employee/breaks/start': (call) =>
        json(200, {
          startedUtc: ago(0),
          endedUtc: null,
          plannedDurationSeconds: (call.body as { plannedDurationSeconds: number }).plannedDurationSeconds,
        }),
      'POST /api/employee/breaks/end': () => new Response(null, { status: 204 }),
    });
    await screen.findByText('You are currently working.');
    expect(screen.getByRole('radio', { name: '15m' })).toBeChecked();
    await user.click(screen.getByRole('radio', { name: '30m' }));
    await user.click(screen.getByRole('button', { name: 'Take a Break' }));
    expect(await screen.findByText('of 30 min · screen keeps recording')).toBeInTheDocument();
    expect(calls.find((c) => c.path.endsWith('/start'))?.body).toEqual({ plannedDurationSeconds: 1800, reason: null });
    await user.click(screen.getByRole('button', { name: 'End Break' }));
    expect(await screen.findByText('You are currently working.')).toBeInTheDocument();
  });

  it.each([
    ['the service text', status(409, { message: 'You are already on a break.' }), 'You are already on a break.'],
    ['the fixed text', status(500), 'Failed to start your break.'],
  ])('a refused start shows %s under the card', async (_name, answer, text) => {
    const { user } = card({
      'GET /api/employee/breaks/active': () => new Response('', { status: 200 }),
      'POST /api/employee/breaks/start': answer,
    });
    await user.click(await screen.findByRole('button', { name: 'Take a Break' }));
    expect(await screen.findByRole('alert')).toHaveTextContent(text);
    expect(screen.getByText('You are currently working.')).toBeInTheDocument();
  });

  it('asks again from its menu', async () => {
    const { user, count } = card({
      'GET /api/employee/breaks/active': [() => new Response('', { status: 200 }), ok(record(10))],
    });
    await screen.findByText('You are currently working.');
    await user.click(screen.getByRole('button', { name: 'Break options' }));
    await user.click(screen.getByRole('menuitem', { name: 'Refresh status' }));
    expect(await screen.findByText('You are on a break.')).toBeInTheDocument();
    expect(count('GET /api/employee/breaks/active')).toBe(2);
  });
});
