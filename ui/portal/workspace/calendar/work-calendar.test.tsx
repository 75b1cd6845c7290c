import '@testing-library/jest-dom/vitest';
import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { json, type RecordedCall } from '../../../core/testing/fake-fetch';
import { signedInRig } from '../../testing/employee-rig';
import { WorkCalendar } from './work-calendar';

const monthOf = (call: RecordedCall) => {
  const q = new URL(call.url).searchParams;
  return `${q.get('year')}-${q.get('month')}`;
};

function calendar(answer: (month: string) => Response) {
  const fake = signedInRig({ 'GET /api/employee/calendar': (call) => answer(monthOf(call)) });
  render(<WorkCalendar client={fake.session} size="large" />);
  return { ...fake, user: userEvent.setup() };
}

describe('the work calendar', () => {
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(Date.parse('2027-01-10T12:00:00Z'));
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it('steps back from January to December of the year before and home again', async () => {
    const { user, calls } = calendar((month) =>
      json(200, { days: month === '2026-12' ? [{ date: '2026-12-31T00:00:00Z', totalSeconds: 3600 }] : [] }),
    );
    expect(await screen.findByText('0 days worked this month')).toBeInTheDocument();
    expect(screen.getByRole('gridcell', { name: '10: No activity' })).toHaveAttribute('aria-current', 'date');
    await user.click(screen.getByRole('button', { name: 'Previous month' }));
    expect(await screen.findByText('1 day worked this month')).toBeInTheDocument();
    expect(screen.getByRole('gridcell', { name: '31: 1h 0m worked' })).toBeInTheDocument();
    expect(screen.queryByRole('gridcell', { current: 'date' })).toBeNull();
    await user.click(screen.getByRole('button', { name: 'Calendar options' }));
    await user.click(screen.getByRole('menuitem', { name: 'Go to this month' }));
    expect(await screen.findByText('0 days worked this month')).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Calendar options' }));
    expect(screen.queryByRole('menuitem', { name: 'Go to this month' })).toBeNull();
    expect(calls.map(monthOf)).toEqual(['2027-1', '2026-12', '2027-1']);
  });

  it('shows a month that fails to load as one without activity', async () => {
    calendar(() => json(500, { message: 'Down.' }));
    expect(await screen.findByText('0 days worked this month')).toBeInTheDocument();
    expect(screen.queryByRole('alert')).toBeNull();
  });
});
