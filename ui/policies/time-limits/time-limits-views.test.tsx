import '@testing-library/jest-dom/vitest';
import { act, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { createApiClient } from '../../core/api-client';
import { json, ok, routedFetch, status, type Route } from '../../core/testing/fake-fetch';
import { EveryComputerLimitsCard } from './every-computer-limits-card';
import { MachineLimitsTab } from './machine-limits-tab';
import { limitStatus, rule } from './time-limits-fixtures';

const STATUSES = 'GET /api/vms/vm-1/timed-access';
const RULES = 'GET /api/timed-access/rules';

function clientFor(routes: Record<string, Route | Route[]>) {
  const fake = routedFetch(routes);
  return { client: createApiClient({ origin: 'http://service', fetch: fake.fetch }), ...fake };
}

/** An answer the test hands out when it chooses. */
function held() {
  let release: (response: Response) => void = () => {};
  const route: Route = () => new Promise<Response>((resolve) => (release = resolve));
  return { route, release: (response: Response) => release(response) };
}

const ownOnce = limitStatus({
  rule: rule({ id: 'own', kind: 'App', target: 'steam', label: 'Steam', repeat: 'Once', allowanceMinutes: 120 }),
  allowanceSeconds: 7200,
  secondsUsed: 7200,
  remainingSeconds: 0,
  exhausted: true,
  periodEndsUtc: null,
});
const everyComputer = limitStatus({ rule: rule({ id: 'all', virtualMachineId: null }) });
const ownDailyOff = limitStatus({
  rule: rule({ id: 'off', target: 'www.facebook.com', label: null, enabled: false }),
});

function tab(routes: Record<string, Route | Route[]>, canManage = true) {
  const service = clientFor(routes);
  render(<MachineLimitsTab machineId="vm-1" canManage={canManage} client={service.client} />);
  return service;
}

const cardOf = (name: string) => screen.getByText(name).closest('li') as HTMLElement;

afterEach(() => {
  vi.useRealTimers();
});

describe("a computer's time limits tab", () => {
  it('shows each status with its texts, and only its own limits can be changed', async () => {
    tab({ [STATUSES]: ok([ownOnce, everyComputer, ownDailyOff]) });
    expect(screen.getByText('Loading…')).toBeInTheDocument();
    const steam = await waitFor(() => cardOf('Steam (steam)'));
    expect(steam).toHaveTextContent('one time');
    expect(steam).toHaveTextContent('Used up — blocked');
    expect(steam).toHaveTextContent('2 h used of 2 h');
    expect(within(steam).getByRole('meter')).toHaveAttribute('aria-valuenow', '100');
    for (const label of ['Start over with the full time', 'Change this limit', 'Remove this limit'])
      expect(within(steam).getByRole('button', { name: label })).toBeInTheDocument();

    const all = cardOf('YouTube (www.youtube.com)');
    expect(all).toHaveTextContent('all computers');
    expect(all).toHaveTextContent('50 min left');
    expect(all).toHaveTextContent(/10 min used of 1 h · resets \S+/);
    expect(
      within(all)
        .getAllByRole('button')
        .map((b) => b.textContent),
    ).toEqual(['+15 min', '+30 min', '+60 min']);
    expect(within(all).getByRole('button', { name: '+30 min' })).toHaveAttribute(
      'title',
      'Give this computer 30 more minutes for now',
    );

    const off = cardOf('www.facebook.com');
    expect(off).toHaveClass('vt-limit--off');
    expect(off).toHaveTextContent('off');
    expect(within(off).queryByRole('button', { name: 'Start over with the full time' })).toBeNull();
    expect(within(off).getByRole('button', { name: 'Change this limit' })).toBeInTheDocument();
  });

  it('shows no buttons to a role that may not change limits', async () => {
    tab({ [STATUSES]: ok([ownOnce, everyComputer]) }, false);
    await screen.findByText('Steam (steam)');
    expect(screen.queryAllByRole('button')).toEqual([]);
  });

  it('says so when the computer has no limits', async () => {
    tab({ [STATUSES]: ok([]) });
    expect(await screen.findByText('No time limits on this computer.')).toBeInTheDocument();
  });

  it('reloads every 30 seconds, and a failed reload keeps the last list with its text', async () => {
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
    const service = tab({ [STATUSES]: [ok([everyComputer]), status(500, { message: 'The service is busy.' })] });
    await screen.findByText('50 min left');
    act(() => void vi.advanceTimersByTime(29999));
    expect(service.count(STATUSES)).toBe(1);
    act(() => void vi.advanceTimersByTime(1));
    expect(service.count(STATUSES)).toBe(2);
    expect(await screen.findByRole('alert')).toHaveTextContent('The service is busy.');
    expect(screen.getByText('50 min left')).toBeInTheDocument();
  });

  it('a reload sent before giving more time cannot bring the old remaining time back', async () => {
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
    const stale = held();
    const given = limitStatus({ ...everyComputer, allowanceSeconds: 4500, remainingSeconds: 3900 });
    const service = tab({
      [STATUSES]: [ok([everyComputer]), stale.route, ok([given])],
      'POST /api/vms/vm-1/timed-access/all/add-time': () => new Response(null, { status: 204 }),
    });
    await screen.findByText('50 min left');
    act(() => void vi.advanceTimersByTime(30000));
    await userEvent.click(screen.getByRole('button', { name: '+15 min' }));
    expect(await screen.findByText('1 h 5 min left')).toBeInTheDocument();
    expect(service.calls.find((c) => c.method === 'POST')?.body).toEqual({ minutes: 15 });
    await act(async () => {
      stale.release(json(200, [everyComputer]));
      await new Promise((resolve) => setTimeout(resolve, 20));
    });
    expect(screen.getByText('1 h 5 min left')).toBeInTheDocument();
    expect(screen.queryByText('50 min left')).toBeNull();
  });

  it("shows a refused action's text and keeps the list", async () => {
    tab({
      [STATUSES]: ok([ownOnce]),
      'POST /api/timed-access/rules/own/restart': status(403, { message: 'You may not do that.' }),
    });
    await userEvent.click(await screen.findByRole('button', { name: 'Start over with the full time' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('You may not do that.');
    expect(screen.getByText('Steam (steam)')).toBeInTheDocument();
  });

  it('checks the form before sending and adds a limit for this computer', async () => {
    const service = tab({
      [STATUSES]: [ok([]), ok([ownOnce])],
      'POST /api/timed-access/rules': (call) => json(201, { ...rule(), ...(call.body as object), id: 'new' }),
    });
    await userEvent.click(await screen.findByRole('button', { name: 'Add a time limit' }));
    const form = screen.getByRole('form', { name: 'New time limit for this computer' });
    expect(within(form).getByRole('spinbutton', { name: 'Minutes allowed' })).toHaveValue(10);
    expect(form).toHaveTextContent('The time comes back every day at midnight (US Eastern).');
    await userEvent.click(within(form).getByRole('button', { name: 'Add limit' }));
    expect(screen.getByRole('alert')).toHaveTextContent('Enter a website or an app.');

    await userEvent.click(within(form).getByRole('button', { name: 'Gmail' }));
    expect(within(form).getByRole('textbox', { name: 'Website' })).toHaveValue('mail.google.com');
    expect(within(form).getByRole('button', { name: 'Gmail' })).toHaveAttribute('aria-pressed', 'true');
    const minutes = within(form).getByRole('spinbutton', { name: 'Minutes allowed' });
    await userEvent.clear(minutes);
    await userEvent.type(minutes, '1441');
    await userEvent.click(within(form).getByRole('button', { name: 'Add limit' }));
    expect(screen.getByRole('alert')).toHaveTextContent('A daily limit can be at most 1440 minutes (a whole day).');
    expect(service.count('POST /api/timed-access/rules')).toBe(0);

    await userEvent.selectOptions(within(form).getByRole('combobox', { name: 'How often' }), 'one time');
    expect(form).toHaveTextContent('Once the time is used, it stays blocked until you restart the limit');
    await userEvent.click(within(form).getByRole('button', { name: 'Add limit' }));
    await screen.findByText('Steam (steam)');
    expect(screen.queryByRole('form')).toBeNull();
    expect(service.calls.find((c) => c.method === 'POST')?.body).toEqual({
      enabled: true,
      virtualMachineId: 'vm-1',
      kind: 'Website',
      target: 'mail.google.com',
      label: 'Gmail',
      allowanceMinutes: 1441,
      repeat: 'Once',
    });
  });

  it('changing the kind empties the target and offers the apps', async () => {
    tab({ [STATUSES]: ok([]) });
    await userEvent.click(await screen.findByRole('button', { name: 'Add a time limit' }));
    await userEvent.type(screen.getByRole('textbox', { name: 'Website' }), 'example.org');
    await userEvent.selectOptions(screen.getByRole('combobox', { name: 'Website or app' }), 'App');
    const app = screen.getByRole('textbox', { name: 'App' });
    expect(app).toHaveValue('');
    expect(app).toHaveAttribute('placeholder', 'notepad');
    expect(screen.getByRole('button', { name: 'Teams' })).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Gmail' })).toBeNull();
  });

  it('saves a change with the version it began from, and a refused save keeps the form open', async () => {
    const service = tab({
      [STATUSES]: ok([ownDailyOff]),
      'PUT /api/timed-access/rules/off': [
        status(409, { message: 'This time limit was changed by someone else. Reload it and try again.' }),
        (call) => json(200, call.body),
      ],
    });
    await userEvent.click(await screen.findByRole('button', { name: 'Change this limit' }));
    const form = screen.getByRole('form', { name: 'Change the limit on www.facebook.com' });
    expect(within(form).getByRole('textbox', { name: 'Website' })).toHaveValue('www.facebook.com');
    await userEvent.click(within(form).getByRole('button', { name: 'Save' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('This time limit was changed by someone else.');
    expect(screen.getByRole('form')).toBeInTheDocument();
    await userEvent.click(within(form).getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(screen.queryByRole('form')).toBeNull());
    expect(service.calls.filter((c) => c.method === 'PUT').at(-1)?.body).toEqual({
      enabled: true,
      virtualMachineId: 'vm-1',
      kind: 'Website',
      target: 'www.facebook.com',
      label: null,
      allowanceMinutes: 60,
      repeat: 'Daily',
      version: 3,
    });
  });
});

describe('the every-computer time limits card', () => {
  const rules = [
    rule({ id: 'g1', virtualMachineId: null }),
    rule({
      id: 'g2',
      virtualMachineId: null,
      kind: 'App',
      target: 'steam',
      label: null,
      repeat: 'Once',
      allowanceMinutes: 90,
    }),
    rule({ id: 'mine', virtualMachineId: 'vm-1', target: 'only.one.example' }),
  ];

  function card(routes: Record<string, Route | Route[]>, superAdministrator = true) {
    const service = clientFor(routes);
    render(<EveryComputerLimitsCard client={service.client} superAdministrator={superAdministrator} />);
    return service;
  }

  it('lists only the limits for every computer, and tells other roles who may set them', async () => {
    card({ [RULES]: ok(rules) }, false);
    expect(await screen.findByText('YouTube (www.youtube.com)')).toBeInTheDocument();
    expect(screen.getByText('1 h every day')).toBeInTheDocument();
    expect(screen.getByText('1 h 30 min one time')).toBeInTheDocument();
    expect(screen.queryByText('only.one.example')).toBeNull();
    expect(screen.getByText('Only a super administrator can set a limit for every computer.')).toBeInTheDocument();
    expect(screen.queryAllByRole('button')).toEqual([]);
  });

  it('gives a super administrator the actions, restart only for one-time limits', async () => {
    card({ [RULES]: ok(rules) });
    await screen.findByText('steam');
    expect(screen.queryByText('Only a super administrator can set a limit for every computer.')).toBeNull();
    expect(screen.getAllByRole('button', { name: 'Start over with the full time on every computer' })).toHaveLength(1);
    for (const target of ['www.youtube.com', 'steam']) {
      expect(screen.getByRole('button', { name: `Change the limit on ${target}` })).toBeInTheDocument();
      expect(screen.getByRole('button', { name: `Remove the limit on ${target}` })).toBeInTheDocument();
    }
  });

  it.each([
    ['no limits', ok([rules[2]]), 'No time limits apply to every computer.'],
    ['a failed load', status(500, {}), 'Could not load the time limits.'],
  ])('shows %s', async (_what, route, text) => {
    card({ [RULES]: route });
    expect(await screen.findByText(text)).toBeInTheDocument();
    expect(screen.queryAllByRole('listitem')).toEqual([]);
  });

  it('adds a limit for every computer and removes one', async () => {
    const service = card({
      [RULES]: [
        ok(rules),
        ok([...rules, rule({ id: 'g3', virtualMachineId: null, target: 'x.com', label: 'X / Twitter' })]),
      ],
      'POST /api/timed-access/rules': (call) => json(201, call.body),
      'DELETE /api/timed-access/rules/g1': () => new Response(null, { status: 204 }),
    });
    await userEvent.click(await screen.findByRole('button', { name: 'Add a time limit for every computer' }));
    const form = screen.getByRole('form', { name: 'New time limit for every computer' });
    await userEvent.click(within(form).getByRole('button', { name: 'X / Twitter' }));
    await userEvent.click(within(form).getByRole('button', { name: 'Add limit' }));
    expect(await screen.findByText('X / Twitter (x.com)')).toBeInTheDocument();
    expect(service.calls.find((c) => c.method === 'POST')?.body).toMatchObject({
      virtualMachineId: null,
      target: 'x.com',
    });
    await userEvent.click(screen.getByRole('button', { name: 'Remove the limit on www.youtube.com' }));
    await waitFor(() => expect(service.count('DELETE /api/timed-access/rules/g1')).toBe(1));
    expect(service.count(RULES)).toBe(3);
  });
});
