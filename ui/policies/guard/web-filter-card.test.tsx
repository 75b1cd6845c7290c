import '@testing-library/jest-dom/vitest';
import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it } from 'vitest';
import { createApiClient } from '../../core/api-client';
import { json, routedFetch, type Route } from '../../core/testing/fake-fetch';
import { filterPolicy } from './guard-fixtures';
import { WebFilterCard, type GuardSwitches } from './web-filter-card';

const FILTER = filterPolicy({ blockedDomains: ['facebook.com'], approvedGitHubOrganizations: ['varnel'] });
const ALL_ON: GuardSwitches = { urlFiltering: true, gitHubAccountRestriction: true, deviceLockdown: true };
const STATUS = { virtualMachineId: 'vm-1', isStale: false, blockingMechanism: 'Wfp', blockedDomainCount: 3 };

function card(routes: Record<string, Route | Route[]>, switches = ALL_ON, superAdministrator = false) {
  const fake = routedFetch({
    'GET /api/web-filter-policies/global': () => json(200, FILTER),
    'GET /api/guard-status': () => json(200, [STATUS]),
    ...routes,
  });
  render(
    <WebFilterCard
      client={createApiClient({ origin: 'http://service', fetch: fake.fetch })}
      switches={switches}
      superAdministrator={superAdministrator}
    />,
  );
  return { ...fake, user: userEvent.setup() };
}

const SAVE = () => screen.getByRole('button', { name: 'Save filter' });

describe('the website filter card', () => {
  it('counts a line that differs only in letter case as the saved entry, so nothing is changed', async () => {
    const { user } = card({});
    const blocked = await screen.findByLabelText('Blocked websites');
    await user.clear(blocked);
    await user.type(blocked, 'FaceBook.com{Enter}facebook.com');
    expect(SAVE()).toBeDisabled();
    await user.type(blocked, '{Enter}tiktok.com');
    expect(SAVE()).toBeEnabled();
    await user.click(screen.getByRole('button', { name: 'Reset' }));
    expect(blocked).toHaveValue('facebook.com');
  });

  it.each([
    ['website filtering off', { ...ALL_ON, urlFiltering: false }, /^URL \/ website filtering is switched off above/],
    [
      'account restriction off',
      { ...ALL_ON, gitHubAccountRestriction: false },
      /^GitHub account restriction is switched off above/,
    ],
  ])('says so when %s while its list has entries', async (_name, switches, note) => {
    card({}, switches);
    expect(await screen.findByText(note)).toBeInTheDocument();
  });

  it('notes lockdown off only once a lockdown block or the firmware option is set', async () => {
    const { user } = card({}, { ...ALL_ON, deviceLockdown: false });
    const note = /^Device lockdown is switched off above/;
    await screen.findByLabelText('Blocked websites');
    expect(screen.queryByText(note)).toBeNull();
    await user.click(screen.getByRole('checkbox', { name: /^Block the Windows tools/ }));
    expect(screen.getByText(note)).toBeInTheDocument();
  });

  it('adds the e-mail apps once, skipping one already listed with ".exe"', async () => {
    const { user } = card({});
    const lockdown = await screen.findByLabelText('Blocked applications (lockdown)');
    await user.type(lockdown, 'Outlook.exe');
    await user.click(screen.getByRole('button', { name: '+ Desktop email apps' }));
    const lines = (lockdown as HTMLTextAreaElement).value.split('\n');
    expect(lines[0]).toBe('Outlook.exe');
    expect(lines).not.toContain('outlook');
    expect(lines).toContain('thunderbird');
  });

  it('in Enforce offers to block the uncovered GitHub surfaces and warns with no organization', async () => {
    const { user } = card({ 'GET /api/web-filter-policies/global': () => json(200, filterPolicy()) });
    await user.click(await screen.findByRole('button', { name: 'Enforce' }));
    expect(screen.getByText('Unapproved GitHub accounts are actually blocked.')).toBeInTheDocument();
    expect(
      screen.getByText(/^On guards older than 1.1.50, Enforce with no approved organizations/),
    ).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: /^\+ Block / }));
    expect(screen.queryByRole('button', { name: /^\+ Block / })).toBeNull();
    expect((screen.getByLabelText('Blocked websites') as HTMLTextAreaElement).value.split('\n')).toHaveLength(2);
  });

  it('saves the lists as split, shows the saved line until the next edit, and reloads the statuses', async () => {
    const saved = filterPolicy({
      blockedDomains: ['facebook.com', 'tiktok.com'],
      approvedGitHubOrganizations: ['varnel'],
    });
    const { user, calls } = card({ 'PUT /api/web-filter-policies/global': () => json(200, saved) });
    const blocked = await screen.findByLabelText('Blocked websites');
    await user.type(blocked, '{Enter}{Enter}  tiktok.com  ');
    await user.click(SAVE());
    expect(await screen.findByText('Saved. Machines pick it up within a few minutes.')).toBeInTheDocument();
    const put = calls.find((c) => c.method === 'PUT');
    expect(put?.body).toMatchObject({ blockedDomains: ['facebook.com', 'tiktok.com'] });
    expect(put?.body).not.toHaveProperty('version');
    expect(calls.filter((c) => c.path === '/api/guard-status')).toHaveLength(2);
    await user.type(blocked, 'x');
    expect(screen.queryByText('Saved. Machines pick it up within a few minutes.')).toBeNull();
  });

  it('keeps the edits when a save fails, with the service text', async () => {
    const { user } = card({ 'PUT /api/web-filter-policies/global': () => json(500, { message: 'Store offline.' }) });
    const blocked = await screen.findByLabelText('Blocked websites');
    await user.type(blocked, '{Enter}tiktok.com');
    await user.click(SAVE());
    expect(await screen.findByRole('alert')).toHaveTextContent('Store offline.');
    expect(blocked).toHaveValue('facebook.com\ntiktok.com');
    expect(SAVE()).toBeEnabled();
  });

  it.each([
    ['a failed status load', () => json(500, {}), /^Could not load what the machines are reporting/],
    ['no statuses', () => json(200, []), /^No machine has reported a guard yet/],
    ['one blocking machine', () => json(200, [STATUS]), '1 of 1 machine is blocking websites right now.'],
  ])('summarises %s', async (_name, statuses, text) => {
    card({ 'GET /api/guard-status': statuses });
    expect(await screen.findByText(text)).toBeInTheDocument();
  });

  it.each([
    ['a super administrator', true, 1],
    ['anyone else', false, 0],
  ])('shows the token panel to %s only', async (_name, superAdministrator, count) => {
    card({}, ALL_ON, superAdministrator);
    await screen.findByLabelText('Blocked websites');
    expect(screen.queryAllByLabelText('GitHub organization token')).toHaveLength(count);
  });

  it('shows a failed load in a red strip', async () => {
    card({ 'GET /api/web-filter-policies/global': () => json(500, {}) });
    expect(await screen.findByRole('alert')).toHaveTextContent('Failed to load the website filter.');
  });
});
