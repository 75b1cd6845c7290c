import '@testing-library/jest-dom/vitest';
import { render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { json, ok, status, type Route } from '../../core/testing/fake-fetch';
import { EmployeeWorkspace } from './employee-workspace';
import { employeeProfile, signedInRig } from '../testing/employee-rig';

const SUMMARY = {
  totalSeconds: 3600,
  productiveSeconds: 1800,
  neutralSeconds: 1800,
  unproductiveSeconds: 0,
  unknownSeconds: 0,
  topApplications: [],
};

function workspace(routes: Record<string, Route | Route[]> = {}) {
  const fake = signedInRig({
    'GET /api/employee/summary': ok(SUMMARY),
    'GET /api/employee/calendar': ok({ days: [] }),
    'GET /api/employee/breaks/active': () => new Response('', { status: 200 }),
    'GET /api/employee/messages/unread': status(404),
    ...routes,
  });
  const onSignOut = vi.fn();
  render(
    <EmployeeWorkspace
      session={fake.session}
      profile={employeeProfile({ displayName: 'Ada Byrne Lovelace' })}
      onProfile={() => undefined}
      onSignOut={onSignOut}
    />,
  );
  return { ...fake, onSignOut, user: userEvent.setup() };
}

const title = () => screen.getByRole('heading', { level: 1 });

describe('the employee workspace', () => {
  it('opens on the overview with a greeting by first name and the quotation of each tab', async () => {
    const { user } = workspace();
    expect(title()).toHaveTextContent(/^Hi, Ada/);
    expect(screen.getByText('Small consistent steps build extraordinary results.')).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Consent & Privacy' }));
    expect(title()).toHaveTextContent('Consent & Privacy');
    expect(screen.getByText('Trust creates freedom to do great work together.')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Consent & Privacy' })).toHaveAttribute('aria-current', 'page');
  });

  it('has no support conversation tab yet', () => {
    workspace();
    expect(screen.queryByRole('button', { name: 'Messages' })).toBeNull();
  });

  it('a search entry with a focus target focuses its field after the switch', async () => {
    const { user } = workspace();
    await user.type(screen.getByRole('combobox', { name: 'Search pages and actions' }), 'security{Enter}');
    expect(title()).toHaveTextContent('Profile');
    await waitFor(() => expect(screen.getByLabelText('Current password')).toHaveFocus());
  });

  it('"Edit profile" opens the profile with the name focused', async () => {
    const { user } = workspace();
    await user.click(screen.getByRole('button', { name: 'Profile options' }));
    await user.click(screen.getByRole('menuitem', { name: 'Edit profile' }));
    await waitFor(() => expect(screen.getByLabelText('Name')).toHaveFocus());
  });

  it('stops asking for the unread count once the service says it has no messaging', async () => {
    const { count } = workspace();
    await waitFor(() => expect(count('GET /api/employee/messages/unread')).toBe(1));
    document.dispatchEvent(new Event('visibilitychange'));
    await new Promise((r) => setTimeout(r, 20));
    expect(count('GET /api/employee/messages/unread')).toBe(1);
  });

  it.each([
    [
      'a running break gives a quiet item',
      { startedUtc: new Date().toISOString(), endedUtc: null, plannedDurationSeconds: 900 },
      'Status, 1 update',
      'You are on a break',
    ],
    [
      'a break over its plan gives an urgent item',
      { startedUtc: new Date(Date.now() - 3600_000).toISOString(), endedUtc: null, plannedDurationSeconds: 300 },
      'Status, 1 needs attention',
      'Your break is over its planned time',
    ],
  ])('%s on the bell', async (_name, record, bellName, itemTitle) => {
    const { user } = workspace({ 'GET /api/employee/breaks/active': () => json(200, record) });
    const bell = await screen.findByRole('button', { name: bellName });
    await user.click(bell);
    await user.click(screen.getByRole('button', { name: new RegExp(itemTitle) }));
    expect(title()).toHaveTextContent('Schedule');
  });

  it('the bell with nothing to say', async () => {
    const { user } = workspace();
    await user.click(await screen.findByRole('button', { name: 'Status' }));
    expect(screen.getByText("You're all set. Nothing needs your attention.")).toBeInTheDocument();
  });

  it.each([
    ['Escape', async (user: ReturnType<typeof userEvent.setup>) => user.keyboard('{Escape}')],
    [
      'a press on the backdrop',
      async (user: ReturnType<typeof userEvent.setup>) =>
        user.click(document.querySelector('.ws-nav-backdrop') as HTMLElement),
    ],
    [
      'choosing a tab',
      async (user: ReturnType<typeof userEvent.setup>) => user.click(screen.getByRole('button', { name: 'Schedule' })),
    ],
  ])('the narrow navigation focuses its first tab and closes on %s', async (_name, closeIt) => {
    const { user } = workspace();
    const opener = screen.getByRole('button', { name: 'Open navigation' });
    await user.click(opener);
    expect(screen.getByRole('button', { name: 'Overview' })).toHaveFocus();
    expect(opener).toHaveAttribute('aria-expanded', 'true');
    expect(document.querySelector('.ws-sidebar--open')).not.toBeNull();
    await closeIt(user);
    expect(opener).toHaveAttribute('aria-expanded', 'false');
    expect(document.querySelector('.ws-sidebar--open')).toBeNull();
    expect(document.querySelector('.ws-nav-backdrop')).toBeNull();
  });

  it('signs out from the sidebar', async () => {
    const { user, onSignOut } = workspace();
    await user.click(screen.getByRole('button', { name: 'Sign Out' }));
    expect(onSignOut).toHaveBeenCalledOnce();
  });
});
