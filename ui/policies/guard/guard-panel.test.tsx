import '@testing-library/jest-dom/vitest';
import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it } from 'vitest';
import { createApiClient } from '../../core/api-client';
import { json, routedFetch, type Route } from '../../core/testing/fake-fetch';
import { policyRecord, togglesWith } from '../monitoring/policy-fixtures';
import { MAINTENANCE_CONFIRMATION } from '../monitoring/policy-rules';
import { filterPolicy } from './guard-fixtures';
import { GuardPanel } from './guard-panel';

const FILTER = filterPolicy({ blockedDomains: ['a.example.com'], version: 3 });
const POLICY = policyRecord({ toggles: togglesWith('urlFiltering'), version: 2, virtualMachineId: 'vm-7' });
const STALE = 'This policy was changed by someone else since you loaded it. Reload it and make your changes again.';

function panel(routes: Record<string, Route | Route[]>, editable = true, policy = POLICY) {
  const fake = routedFetch({
    'GET /api/monitoring-policies/vm/vm-7/effective': () => json(200, policy),
    'GET /api/web-filter-policies/vm/vm-7': () => json(200, FILTER),
    'GET /api/web-filter-policies/vm/vm-7/github-accounts': () => json(200, { logins: [], version: 0 }),
    'GET /api/guard-status/vm-7': () => json(404, { message: 'none' }),
    ...routes,
  });
  render(
    <GuardPanel
      client={createApiClient({ origin: 'http://service', fetch: fake.fetch })}
      machineId="vm-7"
      editable={editable}
    />,
  );
  return { ...fake, user: userEvent.setup() };
}

describe('the guard panel', () => {
  it.each([
    ['both saved', () => json(200, { ...FILTER, blockedDomains: ['b.example.com'], version: 4 }), /^Saved$/],
    [
      'the lists refused after the switches were saved',
      () => json(409, { message: STALE }),
      new RegExp(`^The switches were saved, but the website and app lists were not: ${STALE}`),
    ],
  ])('%s', async (_name, filterAnswer, outcome) => {
    const { user } = panel({
      'PUT /api/monitoring-policies/vm/vm-7': () =>
        json(200, { ...POLICY, toggles: togglesWith('urlFiltering', 'deviceLockdown'), version: 3 }),
      'PUT /api/web-filter-policies/vm/vm-7': filterAnswer,
    });
    const blocked = await screen.findByLabelText(/^Blocked websites/);
    await user.click(screen.getByRole('switch', { name: /^Device lockdown/ }));
    await user.clear(blocked);
    await user.type(blocked, 'b.example.com');
    await user.click(screen.getByRole('button', { name: 'Save guard policy' }));
    expect(await screen.findByText(outcome)).toBeInTheDocument();
    // The list edit survives either way.
    expect(blocked).toHaveValue('b.example.com');
    expect(screen.getByRole('switch', { name: /^Device lockdown/ })).toBeChecked();
  });

  it('is read-only without the capability', async () => {
    panel({}, false);
    expect(await screen.findByText("You have read-only access to this machine's guard policy.")).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Save guard policy' })).toBeNull();
  });

  it('holds the save back for a malformed website', async () => {
    const { user } = panel({});
    const blocked = await screen.findByLabelText(/^Blocked websites/);
    await user.type(blocked, ', localhost');
    expect(screen.getByText('— missing the ending, e.g. .com')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Save guard policy' })).toBeDisabled();
  });

  it('asks first when maintenance mode would suspend a protection, and sends nothing on refusal', async () => {
    const held = policyRecord({
      toggles: togglesWith('maintenanceMode', 'antiTamper'),
      version: 2,
      virtualMachineId: 'vm-7',
    });
    const { user, calls } = panel({}, true, held);
    await user.click(await screen.findByRole('switch', { name: /^Website filtering/ }));
    await user.click(screen.getByRole('button', { name: 'Save guard policy' }));
    expect(await screen.findByText(MAINTENANCE_CONFIRMATION)).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Cancel' }));
    expect(calls.filter((c) => c.method === 'PUT')).toHaveLength(0);
  });

  it.each([
    ['the mode', () => screen.getByRole('button', { name: 'Enforce (block)' })],
    ['the firmware option', () => screen.getByRole('switch', { name: /^Disable boot from external media/ })],
  ])('takes "Saved" away at the next change of %s', async (_name, control) => {
    const { user } = panel({
      'PUT /api/web-filter-policies/vm/vm-7': () =>
        json(200, { ...FILTER, blockedDomains: ['b.example.com'], version: 4 }),
    });
    const blocked = await screen.findByLabelText(/^Blocked websites/);
    await user.type(blocked, '{Enter}b.example.com');
    await user.click(screen.getByRole('button', { name: 'Save guard policy' }));
    expect(await screen.findByText(/^Saved$/)).toBeInTheDocument();
    await user.click(control());
    expect(screen.queryByText(/^Saved$/)).toBeNull();
  });

  it('says why a failed load failed and loads again on Reload', async () => {
    const { user } = panel({
      'GET /api/web-filter-policies/vm/vm-7': [
        () => json(503, { message: 'Filter store offline.' }),
        () => json(200, FILTER),
      ],
    });
    expect(await screen.findByRole('alert')).toHaveTextContent('Could not load the guard policyFilter store offline.');
    await user.click(screen.getByRole('button', { name: 'Reload' }));
    expect(await screen.findByLabelText(/^Blocked websites/)).toHaveValue('a.example.com');
  });
});
