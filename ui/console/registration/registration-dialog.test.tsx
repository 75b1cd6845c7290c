import { act, fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { createApiClient } from '../../core/api-client';
import { deferred } from '../../core/views/dialog-test-support';
import { json, routedFetch, type Route } from '../../core/testing/fake-fetch';
import { RegistrationDialog } from './registration-dialog';

function open(route: Route = () => json(201, { id: 'new' })) {
  const fake = routedFetch({ 'POST /api/vms': route });
  const onClose = vi.fn();
  const onRegistered = vi.fn();
  render(
    <RegistrationDialog
      client={createApiClient({ origin: 'http://service', fetch: fake.fetch })}
      onClose={onClose}
      onRegistered={onRegistered}
    />,
  );
  return { ...fake, onClose, onRegistered };
}

const field = (label: string) => screen.getByLabelText(new RegExp(`^${label}`)) as HTMLInputElement | HTMLSelectElement;
const type = (label: string, value: string) => fireEvent.change(field(label), { target: { value } });
const press = (name: string) => fireEvent.click(screen.getByRole('button', { name }));
const currentStep = () => document.querySelector('[aria-current="step"]')?.textContent;

function fillEmployee(name = 'Ada Lovelace', email = 'ada@example.com') {
  type('FULL NAME', name);
  type('WORK EMAIL', email);
}

function fillMachine(name = 'ENG-WS-09', address = '100.64.3.4') {
  type('VM NAME', name);
  type('TAILSCALE IP', address);
}

describe('add virtual machine dialog', () => {
  it('opens on the employee step with its starting values and Cancel closes', () => {
    const { onClose } = open();
    expect(screen.getByRole('dialog', { name: 'Add Virtual Machine' }).textContent).toContain(
      'Register a new employee VM to the network',
    );
    expect(currentStep()).toContain('Employee Info');
    expect(field('DEPARTMENT').value).toBe('Engineering');
    expect(document.activeElement).toBe(field('FULL NAME'));
    press('Cancel');
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('stops on the employee step with a message under each field, and editing a field removes its message', () => {
    open();
    type('WORK EMAIL', 'not-an-address');
    press('Continue →');
    expect(screen.getByText('Employee name is required')).toBeTruthy();
    expect(screen.getByText('Valid email is required')).toBeTruthy();
    expect(field('WORK EMAIL').getAttribute('aria-invalid')).toBe('true');
    type('FULL NAME', 'A');
    expect(screen.queryByText('Employee name is required')).toBeNull();
    expect(screen.getByText('Valid email is required')).toBeTruthy();
    expect(currentStep()).toContain('Employee Info');
  });

  it.each([
    ['below the range', '100.63.255.255', 'Must be a valid Tailscale IP (100.64.0.0 – 100.127.255.255)'],
    ['blank', '   ', 'Tailscale IP is required'],
    ['with five parts', '100.64.1.1.1', 'Must be a valid Tailscale IP (100.64.0.0 – 100.127.255.255)'],
  ])('an address %s stops the machine step', (_name, address, message) => {
    open();
    fillEmployee();
    press('Continue →');
    type('TAILSCALE IP', address);
    press('Continue →');
    expect(screen.getByText(message)).toBeTruthy();
    expect(screen.getByText('VM name is required')).toBeTruthy();
    expect(currentStep()).toContain('VM Configuration');
  });

  it('the machine-name placeholder follows the department, going back keeps the values, a typed name stays', () => {
    open();
    fillEmployee();
    press('Continue →');
    expect(field('VM NAME').getAttribute('placeholder')).toBe('Engineering-WorkStation-XX');
    expect(screen.getByText('Tailscale VPN range: 100.64.0.0/10')).toBeTruthy();
    expect(field('OPERATING SYSTEM').value).toBe('Windows 11 Pro');
    expect(field('AGENT VERSION').value).toBe('2.4.1');
    fillMachine();
    press('Continue →');
    expect(currentStep()).toContain('Review');
    press('← Back');
    press('← Back');
    expect(field('FULL NAME').value).toBe('Ada Lovelace');
    fireEvent.change(field('DEPARTMENT'), { target: { value: 'Finance' } });
    press('Continue →');
    expect(field('VM NAME').getAttribute('placeholder')).toBe('Finance-WorkStation-XX');
    expect(field('VM NAME').value).toBe('ENG-WS-09');
  });

  it('the review shows initials, person, rows and the note; the first step shows a tick once finished', () => {
    open();
    fillEmployee('ada king lovelace');
    press('Continue →');
    fillMachine('ENG-WS-09', ' 100.64.3.4 ');
    press('Continue →');
    const dialog = screen.getByRole('dialog');
    expect(dialog.textContent).toContain('REVIEW & CONFIRM');
    expect(dialog.querySelector('.vt-register__badge')?.textContent).toBe('AK');
    expect(dialog.textContent).toContain('ada@example.com · Engineering');
    expect(dialog.textContent).toContain('Initial Status');
    expect(dialog.textContent).toContain('Connecting (awaiting agent)');
    expect(dialog.textContent).toContain(
      'The VM will appear in Connecting status until the VarnelTeam agent establishes a secure Tailscale tunnel.',
    );
    // A finished step shows the tick of the icon set, the current one its number.
    const marks = [...dialog.querySelectorAll('.vt-register__step-mark')].map((mark) =>
      mark.querySelector('svg') ? 'tick' : mark.textContent,
    );
    expect(marks).toEqual(['tick', 'tick', '3']);
  });

  it('Add VM registers with the values as typed, reports it and shows the success view', async () => {
    const request = deferred();
    const { calls, onRegistered, onClose } = open(async () => {
      await request.promise;
      return json(201, { id: 'new' });
    });
    fillEmployee();
    press('Continue →');
    fillMachine('ENG-WS-09', ' 100.64.3.4 ');
    press('Continue →');
    press('Add VM');
    expect((screen.getByRole('button', { name: 'Adding VM…' }) as HTMLButtonElement).disabled).toBe(true);
    await act(async () => {
      request.resolve();
      await request.promise;
    });
    await screen.findByText('VM Added Successfully!');
    expect(onRegistered).toHaveBeenCalledTimes(1);
    expect(calls[0]?.body).toEqual({
      name: 'ENG-WS-09',
      employeeName: 'Ada Lovelace',
      department: 'Engineering',
      operatingSystem: 'Windows 11 Pro',
      tailscaleAddress: ' 100.64.3.4 ',
      agentVersion: '2.4.1',
      displays: [],
    });
    expect(screen.getByRole('dialog').textContent).toContain('ENG-WS-09 has been registered.');
    expect(screen.getByRole('dialog').textContent).toContain(
      'It will appear as Connecting until the agent comes online.',
    );
    press('Done');
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it.each([
    [
      'the service message',
      () => json(409, { message: 'A VM with that name already exists.' }),
      'A VM with that name already exists.',
    ],
    ['the call text without one', () => json(500, {}), 'Failed to register virtual machine.'],
  ])('a refused registration shows %s and stays on the review with the values', async (_name, route, message) => {
    const { onRegistered } = open(route);
    fillEmployee();
    press('Continue →');
    fillMachine();
    press('Continue →');
    press('Add VM');
    expect((await screen.findByRole('alert')).textContent).toBe(message);
    expect(onRegistered).not.toHaveBeenCalled();
    expect(currentStep()).toContain('Review');
    press('← Back');
    expect(field('VM NAME').value).toBe('ENG-WS-09');
  });

  it('a press on the backdrop closes at any step', () => {
    const { onClose } = open();
    fillEmployee();
    press('Continue →');
    fireEvent.mouseDown(screen.getByTestId('modal-backdrop'));
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});
