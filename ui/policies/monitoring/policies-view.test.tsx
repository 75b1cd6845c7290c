import '@testing-library/jest-dom/vitest';
import { render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { createApiClient } from '../../core/api-client';
import { json, routedFetch, type RecordedCall, type Route } from '../../core/testing/fake-fetch';
import type { PolicyRecord } from './api';
import { policyRecord, togglesWith } from './policy-fixtures';
import { PoliciesView } from './policies-view';
import { GLOBAL_ENTRY_LABEL, SEPARATOR_LINE, type ScopeMachine } from './scope-entries';

const GLOBAL = '/api/monitoring-policies/global';
const FLEET: ScopeMachine[] = [
  { id: 'vm-1', employee: 'Ada Lovelace', vm: 'ENG-LAPTOP-1', machineCode: 'ENG-001' },
  { id: 'vm-2', employee: ' ', vm: 'SALES-DESK-7', machineCode: 'SAL-007' },
];

function page(routes: Record<string, Route | Route[]>, machines: ScopeMachine[] = FLEET) {
  const fake = routedFetch(routes);
  const client = createApiClient({ origin: 'http://service', fetch: fake.fetch });
  const onMaintenanceChanged = vi.fn();
  render(<PoliciesView client={client} machines={machines} onMaintenanceChanged={onMaintenanceChanged} />);
  return { ...fake, onMaintenanceChanged, user: userEvent.setup() };
}

const switchOf = (label: string) => screen.getByRole('switch', { name: label });
const button = (name: string) => screen.getByRole('button', { name });
const saved =
  (record: PolicyRecord): Route =>
  () =>
    json(200, record);
const puts = (calls: RecordedCall[]) => calls.filter((call) => call.method === 'PUT');

async function chooseMachine(user: ReturnType<typeof userEvent.setup>, typed: string, label: string) {
  await user.click(screen.getByRole('combobox', { name: 'Applies to' }));
  await user.keyboard(typed);
  await user.click(within(screen.getByRole('listbox')).getByRole('option', { name: label }));
}

describe('the global policy', () => {
  it('never saved: built-in defaults, the counter without maintenance mode, and nothing to save', async () => {
    page({ [`GET ${GLOBAL}`]: saved(policyRecord({ toggles: togglesWith('audio', 'maintenanceMode') })) });
    expect(screen.getByText('Loading policy…')).toBeInTheDocument();
    expect(await screen.findByText('1 of 16 capabilities enabled')).toBeInTheDocument();
    expect(screen.getByRole('heading', { name: 'Monitoring Policies' })).toBeInTheDocument();
    expect(
      screen.getByText(
        'Global defaults applied to every VM without its own policy. Not yet customised — showing built-in defaults.',
      ),
    ).toBeInTheDocument();
    expect(screen.getByText('Maintenance mode ON — protection suspended.')).toBeInTheDocument();
    expect(screen.queryByText('This employee is following the global default.')).not.toBeInTheDocument();
    expect(button('Save changes')).toBeDisabled();
    expect(button('Reset')).toBeDisabled();
    expect(screen.getAllByRole('switch')).toHaveLength(17);
    expect(switchOf('Audio channel')).toHaveAttribute('aria-checked', 'true');
    expect(screen.getAllByText('SENSITIVE')).toHaveLength(5);
    expect(screen.getAllByText('SENSITIVE')[0]).toHaveAttribute(
      'title',
      'Sensitive capability — cover it in your signed monitoring policy before enabling.',
    );
  });

  it('a save sends the switches, shows the new version and "Saved" until the next change', async () => {
    const answer = policyRecord({ toggles: togglesWith('audio'), version: 1, updatedUtc: '2026-12-16T10:00:00Z' });
    const fake = page({
      [`GET ${GLOBAL}`]: saved(policyRecord({ toggles: togglesWith() })),
      [`PUT ${GLOBAL}`]: saved(answer),
    });
    await fake.user.click(await screen.findByRole('switch', { name: 'Audio channel' }));
    expect(screen.getByText('1 of 16 capabilities enabled')).toBeInTheDocument();
    await fake.user.click(button('Save changes'));
    expect(await screen.findByText('Saved')).toBeInTheDocument();
    expect(puts(fake.calls)[0]?.body).toEqual(togglesWith('audio'));
    expect(screen.getByText(/Version 1 · updated .+\.$/)).toBeInTheDocument();
    expect(button('Save changes')).toBeDisabled();
    expect(fake.onMaintenanceChanged).not.toHaveBeenCalled();
    await fake.user.click(switchOf('Two-way text chat'));
    expect(screen.queryByText('Saved')).not.toBeInTheDocument();
    await fake.user.click(button('Reset'));
    expect(switchOf('Two-way text chat')).toHaveAttribute('aria-checked', 'false');
    expect(button('Save changes')).toBeDisabled();
  });

  it.each([
    ['with anti-tamper on, asks; declining sends nothing and keeps the edits', ['antiTamper'], true],
    ['with violation lockout on, asks', ['violationLockout'], true],
    ['with both protections off, saves without asking', [], false],
  ] as const)('maintenance mode %s', async (_name, on, asks) => {
    const fake = page({
      [`GET ${GLOBAL}`]: saved(policyRecord({ toggles: togglesWith(...on) })),
      [`PUT ${GLOBAL}`]: saved(policyRecord({ toggles: togglesWith('maintenanceMode', ...on), version: 1 })),
    });
    await fake.user.click(await screen.findByRole('switch', { name: 'Maintenance mode (release lock)' }));
    expect(screen.getByText('Maintenance mode ON — protection suspended.')).toBeInTheDocument();
    await fake.user.click(button('Save changes'));
    if (asks) {
      const dialog = screen.getByRole('dialog', {
        name: /^Maintenance mode is ON\. It releases any tamper lock on this machine and suppresses new ones, so Anti-Tamper \/ Violation lockout will NOT protect it while maintenance mode stays on\. Save anyway\?$/,
      });
      await fake.user.click(within(dialog).getByRole('button', { name: 'Cancel' }));
      expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
      expect(puts(fake.calls)).toHaveLength(0);
      expect(switchOf('Maintenance mode (release lock)')).toHaveAttribute('aria-checked', 'true');
      expect(screen.queryByRole('alert')).not.toBeInTheDocument();
      await fake.user.click(button('Save changes'));
      await fake.user.click(within(screen.getByRole('dialog')).getByRole('button', { name: 'Save anyway' }));
    }
    await screen.findByText('Saved');
    expect(puts(fake.calls)).toHaveLength(1);
    expect(fake.onMaintenanceChanged).toHaveBeenCalledTimes(1);
  });

  it('a failed load shows the service’s text and no switches', async () => {
    page({ [`GET ${GLOBAL}`]: () => json(500, { message: 'Policies are resting.' }) });
    expect(await screen.findByRole('alert')).toHaveTextContent('Policies are resting.');
    expect(screen.queryAllByRole('switch')).toHaveLength(0);
  });
});

describe('a machine’s policy', () => {
  it('lists the global entry, the separator and every machine by employee or machine name', async () => {
    const fake = page({ [`GET ${GLOBAL}`]: saved(policyRecord()) });
    await screen.findByText(/capabilities enabled/);
    await fake.user.click(screen.getByRole('combobox', { name: 'Applies to' }));
    const options = within(screen.getByRole('listbox')).getAllByRole('option');
    expect(options.map((option) => option.textContent)).toEqual([
      GLOBAL_ENTRY_LABEL,
      SEPARATOR_LINE,
      'Ada Lovelace — ENG-001',
      'SALES-DESK-7 — SAL-007',
    ]);
    expect(options[1]).toHaveAttribute('aria-disabled', 'true');
  });

  it('following the global policy: one flip asks to create an override, whose save makes it the machine’s own', async () => {
    const global = policyRecord({ toggles: togglesWith('antiTamper'), version: 3, updatedUtc: '2026-12-01T10:00:00Z' });
    const own = policyRecord({
      toggles: togglesWith('antiTamper', 'audio'),
      version: 4,
      updatedUtc: '2026-12-16T10:00:00Z',
      virtualMachineId: 'vm-1',
    });
    const fake = page({
      [`GET ${GLOBAL}`]: saved(global),
      'GET /api/monitoring-policies/vm/vm-1/effective': saved(global),
      'PUT /api/monitoring-policies/vm/vm-1': saved(own),
    });
    await screen.findByText(/capabilities enabled/);
    await chooseMachine(fake.user, 'lovelace', 'Ada Lovelace — ENG-001');
    expect(await screen.findByText('This employee is following the global default.')).toBeInTheDocument();
    expect(screen.getByText(/^Editing Ada Lovelace — ENG-001 only\. Version 3 · updated .+\.$/)).toBeInTheDocument();
    expect(screen.getByRole('combobox', { name: 'Applies to' })).toHaveValue('Ada Lovelace — ENG-001');
    expect(button('Create override')).toBeDisabled();
    await fake.user.click(switchOf('Audio channel'));
    await fake.user.click(button('Create override'));
    expect(await screen.findByText('This employee has their own policy.')).toBeInTheDocument();
    expect(puts(fake.calls)[0]?.body).toEqual({ ...togglesWith('antiTamper', 'audio'), version: 3 });
    expect(button('Save changes')).toBeDisabled();
  });

  it('a refused save keeps the edits and shows the service’s text', async () => {
    const mine = policyRecord({ toggles: togglesWith(), version: 2, virtualMachineId: 'vm-2' });
    const fake = page({
      [`GET ${GLOBAL}`]: saved(policyRecord()),
      'GET /api/monitoring-policies/vm/vm-2/effective': saved(mine),
      'PUT /api/monitoring-policies/vm/vm-2': () => json(409, { message: 'Changed by someone else.' }),
    });
    await screen.findByText(/capabilities enabled/);
    await chooseMachine(fake.user, 'sal-007', 'SALES-DESK-7 — SAL-007');
    await fake.user.click(await screen.findByRole('switch', { name: 'Two-way text chat' }));
    await fake.user.click(button('Save changes'));
    expect(await screen.findByRole('alert')).toHaveTextContent('Changed by someone else.');
    expect(switchOf('Two-way text chat')).toHaveAttribute('aria-checked', 'true');
    expect(button('Save changes')).toBeEnabled();
  });

  it('changing the scope discards the edits and loads the new one', async () => {
    const fake = page({
      [`GET ${GLOBAL}`]: saved(policyRecord({ toggles: togglesWith() })),
      'GET /api/monitoring-policies/vm/vm-1/effective': saved(policyRecord({ toggles: togglesWith() })),
    });
    await fake.user.click(await screen.findByRole('switch', { name: 'Audio channel' }));
    await chooseMachine(fake.user, 'ada', 'Ada Lovelace — ENG-001');
    await screen.findByText('This employee is following the global default.');
    expect(switchOf('Audio channel')).toHaveAttribute('aria-checked', 'false');
    await chooseMachine(fake.user, 'glob', GLOBAL_ENTRY_LABEL);
    await waitFor(() => expect(screen.queryByText(/following the global default/)).not.toBeInTheDocument());
    expect(fake.calls.filter((call) => call.path === GLOBAL)).toHaveLength(2);
  });
});

describe('the selector with a large fleet', () => {
  const many: ScopeMachine[] = Array.from({ length: 5000 }, (_, i) => ({
    id: `vm-${i}`,
    employee: `Employee ${i}`,
    vm: `DESK-${i}`,
    machineCode: `OPS-${String(i).padStart(4, '0')}`,
  }));

  it('draws a bounded number of rows, narrows as one types, and chooses with the keyboard', async () => {
    const fake = page(
      {
        [`GET ${GLOBAL}`]: saved(policyRecord()),
        'GET /api/monitoring-policies/vm/vm-4321/effective': saved(policyRecord()),
      },
      many,
    );
    await screen.findByText(/capabilities enabled/);
    const box = screen.getByRole('combobox', { name: 'Applies to' });
    await fake.user.click(box);
    const drawn = within(screen.getByRole('listbox')).getAllByRole('option');
    expect(drawn.length).toBeLessThan(40);
    expect(drawn[2]).toHaveAttribute('aria-setsize', '5002');
    await fake.user.keyboard('OPS-4321');
    expect(
      within(screen.getByRole('listbox'))
        .getAllByRole('option')
        .map((o) => o.textContent),
    ).toEqual(['Employee 4321 — OPS-4321']);
    await fake.user.keyboard('{ArrowDown}{Enter}');
    expect(box).toHaveValue('Employee 4321 — OPS-4321');
    expect(await screen.findByText('This employee is following the global default.')).toBeInTheDocument();
    expect(screen.queryByRole('listbox')).not.toBeInTheDocument();
  });

  it('Escape closes the list without choosing, and the arrows skip the separator', async () => {
    const fake = page({ [`GET ${GLOBAL}`]: saved(policyRecord()) });
    await screen.findByText(/capabilities enabled/);
    const box = screen.getByRole('combobox', { name: 'Applies to' });
    await fake.user.click(box);
    await fake.user.keyboard('{ArrowDown}');
    expect(box).toHaveAttribute(
      'aria-activedescendant',
      within(screen.getByRole('listbox')).getByRole('option', { name: 'Ada Lovelace — ENG-001' }).id,
    );
    await fake.user.keyboard('{Escape}');
    expect(screen.queryByRole('listbox')).not.toBeInTheDocument();
    expect(box).toHaveValue(GLOBAL_ENTRY_LABEL);
    expect(fake.calls).toHaveLength(1);
  });
});
