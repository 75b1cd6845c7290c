import '@testing-library/jest-dom/vitest';
import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { createApiClient } from '../../core/api-client';
import { json, routedFetch, type Route } from '../../core/testing/fake-fetch';
import type { PolicyRecord } from './api';
import { MachinePolicyTab } from './machine-policy-tab';
import { policyRecord, togglesWith } from './policy-fixtures';

const EFFECTIVE = 'GET /api/monitoring-policies/vm/vm-7/effective';
const SAVE = 'PUT /api/monitoring-policies/vm/vm-7';

function tab(routes: Record<string, Route | Route[]>, canManage = true) {
  const fake = routedFetch(routes);
  const client = createApiClient({ origin: 'http://service', fetch: fake.fetch });
  const onMaintenanceChanged = vi.fn();
  render(
    <MachinePolicyTab
      machineId="vm-7"
      canManage={canManage}
      client={client}
      onMaintenanceChanged={onMaintenanceChanged}
    />,
  );
  return { ...fake, onMaintenanceChanged, user: userEvent.setup() };
}

const answer =
  (record: PolicyRecord): Route =>
  () =>
    json(200, record);
const OWN = policyRecord({ toggles: togglesWith('antiTamper'), version: 5, virtualMachineId: 'vm-7' });
const FOLLOWING = policyRecord({ toggles: togglesWith('antiTamper'), version: 2 });

describe('the policy tab', () => {
  it.each([
    [
      'its own policy',
      OWN,
      'This VM has its own policy.',
      'These switches apply to this machine only and override the global default on the Policies page.',
      'Save changes',
    ],
    [
      'the global policy',
      FOLLOWING,
      'This VM is following the global default.',
      'Changing anything here and saving creates an override just for this machine.',
      'Create VM override',
    ],
  ])('with %s says so and names its save button', async (_name, record, title, text, saveLabel) => {
    tab({ [EFFECTIVE]: answer(record) });
    expect(screen.getByText('Loading policy…')).toBeInTheDocument();
    expect(await screen.findByText(title)).toBeInTheDocument();
    expect(screen.getByText(text)).toBeInTheDocument();
    expect(screen.getByRole('button', { name: saveLabel })).toBeDisabled();
    expect(screen.queryByText(/capabilities enabled/)).not.toBeInTheDocument();
    expect(screen.getAllByText('SENSITIVE')[0]).toHaveAttribute(
      'title',
      'Sensitive capability — for audio and remote control the employee must also have consented.',
    );
  });

  it.each([
    ['a Read-Only Monitor', false, true],
    ['an administrator', true, false],
  ])('for %s: read-only line and disabled switches = %s', async (_name, canManage, readOnly) => {
    tab({ [EFFECTIVE]: answer(OWN) }, canManage);
    await screen.findByText('This VM has its own policy.');
    const line = screen.queryByText("You have read-only access to this VM's policy.");
    expect(line !== null).toBe(readOnly);
    expect(screen.queryByRole('button', { name: 'Reset' }) === null).toBe(readOnly);
    for (const control of screen.getAllByRole('switch')) expect(control.hasAttribute('disabled')).toBe(readOnly);
  });

  it('a failed first load shows the full failure view with the service’s text', async () => {
    tab({ [EFFECTIVE]: () => json(404, { message: 'No virtual machine has this id.' }) });
    const failure = await screen.findByRole('alert');
    expect(within(failure).getByText("Could not load this VM's policy")).toBeInTheDocument();
    expect(within(failure).getByText('No virtual machine has this id.')).toBeInTheDocument();
    expect(screen.queryAllByRole('switch')).toHaveLength(0);
  });

  it('saving maintenance mode with lockout on asks first, sends the loaded version and asks the watch lists again', async () => {
    const saved = policyRecord({
      toggles: togglesWith('antiTamper', 'maintenanceMode'),
      version: 3,
      virtualMachineId: 'vm-7',
    });
    const fake = tab({ [EFFECTIVE]: answer(FOLLOWING), [SAVE]: answer(saved) });
    await fake.user.click(await screen.findByRole('switch', { name: 'Maintenance mode (release lock)' }));
    expect(screen.getByText('Maintenance mode ON — protection suspended.')).toBeInTheDocument();
    await fake.user.click(screen.getByRole('button', { name: 'Create VM override' }));
    await fake.user.click(within(screen.getByRole('dialog')).getByRole('button', { name: 'Save anyway' }));
    expect(await screen.findByText('This VM has its own policy.')).toBeInTheDocument();
    expect(fake.calls.find((call) => call.method === 'PUT')?.body).toEqual({
      ...togglesWith('antiTamper', 'maintenanceMode'),
      version: 2,
    });
    expect(fake.onMaintenanceChanged).toHaveBeenCalledTimes(1);
  });

  it('a save that fails without a text shows the tab’s own and keeps the edits', async () => {
    const fake = tab({ [EFFECTIVE]: answer(OWN), [SAVE]: () => Promise.reject(new TypeError('offline')) });
    await fake.user.click(await screen.findByRole('switch', { name: 'Audio channel' }));
    await fake.user.click(screen.getByRole('button', { name: 'Save changes' }));
    expect(await screen.findByRole('alert')).toHaveTextContent("Failed to update this VM's policy.");
    expect(screen.getByRole('switch', { name: 'Audio channel' })).toHaveAttribute('aria-checked', 'true');
    expect(fake.onMaintenanceChanged).not.toHaveBeenCalled();
  });
});
