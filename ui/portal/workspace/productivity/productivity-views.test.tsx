import '@testing-library/jest-dom/vitest';
import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it } from 'vitest';
import { json, ok, status, type RecordedCall, type Route } from '../../../core/testing/fake-fetch';
import { signedInRig } from '../../testing/employee-rig';
import { ProductivityCard } from './productivity-card';
import { ProductivityDetail } from './productivity-detail';

const apps = (n: number) =>
  Array.from({ length: n }, (_, i) => ({ applicationName: `App ${i + 1}`, totalSeconds: 600 - i * 60 }));

const summary = (totalSeconds: number, topApplications = apps(0)) => ({
  totalSeconds,
  productiveSeconds: totalSeconds / 2,
  neutralSeconds: totalSeconds / 2,
  unproductiveSeconds: 0,
  unknownSeconds: 0,
  topApplications,
});

/** Answers the summary by the days asked for. */
const byDays =
  (answers: Record<string, () => Response>): Route =>
  (call: RecordedCall) =>
    (answers[new URL(call.url).searchParams.get('days') ?? ''] ?? (() => json(500, {})))();

describe('the productivity card', () => {
  it('a total of 0 reads "0s" tracked, 0% productive, with no segments', async () => {
    const { session } = signedInRig({ 'GET /api/employee/summary': ok(summary(0)) });
    const { container } = render(<ProductivityCard client={session} onSeeActivity={() => undefined} />);
    expect(await screen.findByText('0% productive')).toBeInTheDocument();
    expect(container.querySelector('.ws-total')).toHaveTextContent(/^0s tracked$/);
    expect(container.querySelectorAll('.ws-category-bar__segment')).toHaveLength(0);
    expect(screen.queryByText('Top applications')).toBeNull();
  });

  it('reloads for another period, and a failure offers another try', async () => {
    const { session, calls } = signedInRig({
      'GET /api/employee/summary': [ok(summary(7200, apps(7))), status(500, { message: 'Down.' }), ok(summary(60))],
    });
    render(<ProductivityCard client={session} onSeeActivity={() => undefined} />);
    const user = userEvent.setup();
    expect(await screen.findByRole('heading', { name: 'Productivity · 7 days' })).toBeInTheDocument();
    expect(await screen.findByText('2h 0m')).toBeInTheDocument();
    expect(screen.getAllByText(/^App \d$/)).toHaveLength(5);
    await user.click(screen.getByRole('radio', { name: 'Today' }));
    expect(screen.getByRole('heading', { name: 'Productivity · today' })).toBeInTheDocument();
    expect(await screen.findByRole('alert')).toHaveTextContent('Down.');
    await user.click(screen.getByRole('button', { name: 'Try again' }));
    expect(await screen.findByText('1m 0s')).toBeInTheDocument();
    expect(calls.map((c) => new URL(c.url).searchParams.get('days'))).toEqual(['7', '1', '1']);
  });
});

describe('the productivity detail', () => {
  function detail(summaries: Record<string, () => Response>, calendar: Route = ok({ days: [] })) {
    const fake = signedInRig({
      'GET /api/employee/summary': byDays(summaries),
      'GET /api/employee/calendar': calendar,
    });
    const view = render(<ProductivityDetail client={fake.session} />);
    return { ...fake, ...view, user: userEvent.setup() };
  }

  it.each([
    ['more than the previous period', 7200, 10800, '+100%'],
    ['less than the previous period', 1800, 5400, '-50%'],
  ])('shows the trend for %s', async (_name, week, fortnight, text) => {
    detail({ '7': () => json(200, summary(week)), '14': () => json(200, summary(fortnight)) });
    expect(await screen.findByTitle('Tracked time compared with the previous period')).toHaveTextContent(text);
  });

  it.each([
    ['the previous period had no time', () => json(200, summary(3600))],
    ['the longer summary fails', () => json(500, {})],
  ])('hides the trend when %s', async (_name, fortnight) => {
    const { count } = detail({ '7': () => json(200, summary(3600)), '14': fortnight });
    await screen.findByText('1h 0m');
    await new Promise((r) => setTimeout(r, 20));
    expect(count('GET /api/employee/summary')).toBe(2);
    expect(screen.queryByTitle('Tracked time compared with the previous period')).toBeNull();
  });

  it('lists five applications until asked for all, and folds them again on a period change', async () => {
    const { user } = detail({
      '7': () => json(200, summary(3600, apps(7))),
      '30': () => json(200, summary(60, apps(7))),
    });
    await screen.findByText('App 5');
    expect(screen.queryByText('App 6')).toBeNull();
    await user.click(screen.getByRole('button', { name: 'View all apps' }));
    expect(screen.getByText('App 7')).toBeInTheDocument();
    await user.click(screen.getByRole('radio', { name: 'Last 30 days' }));
    await screen.findByText('1m 0s');
    expect(screen.queryByText('App 6')).toBeNull();
    expect(screen.getByRole('button', { name: 'View all apps' })).toBeInTheDocument();
  });

  it('says so when no application time was recorded', async () => {
    detail({ '7': () => json(200, summary(0)) });
    expect(await screen.findByText('No application time recorded for this period yet.')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'View all apps' })).toBeNull();
  });

  it.each([
    ['draws seven bars, today marked', ok({ days: [] }), 7],
    ['leaves the bars out when a month fails', status(500), 0],
  ])('%s', async (_name, calendar, bars) => {
    detail({ '7': () => json(200, summary(60)) }, calendar);
    await screen.findByText('1m 0s');
    await new Promise((r) => setTimeout(r, 20));
    expect(screen.queryAllByRole('img', { name: /: / })).toHaveLength(bars);
    expect(screen.queryAllByRole('img', { name: /\(today\)$/ })).toHaveLength(bars > 0 ? 1 : 0);
  });
});
