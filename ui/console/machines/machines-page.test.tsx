import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { isolateName } from '../../core/format/names-in-text';
import { createApiClient } from '../../core/api-client';
import { json, routedFetch, type Route } from '../../core/testing/fake-fetch';
import { mapWorkstation, type ServiceMachineRecord, type Workstation } from '../workstations/workstation';
import type { MachineServices } from './machine-services';
import {
  CLOSE_AFTER_REGISTRATION_MS,
  DELETE_EXPLANATION,
  MachinesPage,
  PAGE_SIZE,
  type MachinesPageProps,
} from './machines-page';
import { SEARCH_STILL_AFTER_MS } from './use-search-still';
import { NO_MATCHES } from './machine-rules';

afterEach(() => {
  vi.useRealTimers();
});

function machine(n: number, over: Partial<ServiceMachineRecord> = {}): Workstation {
  const code = String(n).padStart(4, '0');
  return mapWorkstation({
    id: `vm-${n}`,
    employeeName: `Person ${code}`,
    department: 'Engineering',
    name: `ENG-WS-${code}`,
    vmCode: `VM-${code}`,
    tailscaleAddress: `100.64.${Math.floor(n / 256)}.${n % 256}`,
    operatingSystem: 'Windows 11 Pro',
    agentVersion: '2.4.1',
    status: 'Offline',
    enrollmentState: 'Enrolled',
    ...over,
  });
}

const FLEET = [
  machine(1, { employeeName: 'Ada Lovelace', status: 'Online', cpuPercent: 91, memoryPercent: 82 }),
  machine(2, { employeeName: 'Grace Hopper', status: 'Offline' }),
  machine(3, { employeeName: '', status: 'Connecting' }),
];

function show(
  options: {
    pageSize?: number;
    machines?: Workstation[];
    routes?: Record<string, Route | Route[]>;
    role?: string;
    props?: Partial<MachinesPageProps>;
  } = {},
) {
  const fake = routedFetch({
    'GET /api/vms/vm-1/presence': () => json(200, { notificationState: 'Idle', activeViewerCount: 0 }),
    'GET /api/vms/vm-1/uninstall-password': () => json(200, { uninstallPassword: null }),
    ...options.routes,
  });
  const services: MachineServices = {
    client: createApiClient({ origin: 'http://service', fetch: fake.fetch }),
    clipboard: vi.fn(() => Promise.resolve()),
    download: vi.fn(),
    now: () => Date.parse('2026-12-15T08:00:00Z'),
    apiOrigin: 'http://service',
    presenceIntervalMs: 5_000,
  };
  const refreshMachines = vi.fn(() => Promise.resolve());
  const openLiveView = vi.fn<(machine: Workstation) => void>();
  const props: Omit<MachinesPageProps, 'services'> = {
    fleet: { machines: options.machines ?? FLEET, loaded: true, loading: false, error: null },
    search: '',
    refreshMachines,
    refreshWatchLists: vi.fn(),
    tamperLockoutIds: new Set(),
    maintenanceIds: new Set(),
    role: options.role ?? 'SuperAdministrator',
    openLiveView,
    ...options.props,
  };
  const pageSize = options.pageSize ?? PAGE_SIZE;
  const view = render(<MachinesPage {...props} services={services} pageSize={pageSize} />);
  const rerender = (over: Partial<MachinesPageProps>) =>
    view.rerender(<MachinesPage {...props} {...over} services={services} pageSize={pageSize} />);
  return { ...fake, refreshMachines, openLiveView, rerender };
}

const table = () => screen.getByRole('table', { name: 'Virtual machines' });
const bodyRows = () =>
  [...table().querySelectorAll('tbody tr[data-machine]')].map((row) => row.getAttribute('data-machine'));
const footer = () => document.querySelector('.vt-machines__footer')?.textContent;

describe('virtual machines table', () => {
  it('shows every machine in the list order with the column headers', () => {
    show();
    expect(bodyRows()).toEqual(['vm-1', 'vm-2', 'vm-3']);
    expect([...table().querySelectorAll('th')].map((th) => th.textContent)).toEqual([
      'Employee',
      'VM Name',
      'VM ID',
      'Tailscale IP',
      'OS',
      'Agent',
      'Status',
      'CPU',
      'RAM',
      'Network',
      'Last Seen',
      'Actions',
    ]);
    expect(footer()).toBe('Showing 3 of 3 virtual machines');
  });

  it.each([
    ['Offline', '', ['vm-2'], 'Showing 1 of 3 virtual machines'],
    ['Connecting', '', ['vm-3'], 'Showing 1 of 3 virtual machines'],
    ['All VMs', 'grace', ['vm-2'], 'Showing 1 of 3 virtual machines'],
    ['Offline', 'ada', [], 'Showing 0 of 3 virtual machines'],
  ])('chip %s with search %j', (chip, search, rows, line) => {
    show({ props: { search } });
    fireEvent.click(screen.getByRole('button', { name: chip }));
    expect(screen.getByRole('button', { name: chip }).getAttribute('aria-pressed')).toBe('true');
    expect(bodyRows()).toEqual(rows);
    expect(footer()).toBe(line);
    if (rows.length === 0) expect(table().textContent).toContain(NO_MATCHES);
  });

  it('a search shows the text with the result count under the heading', () => {
    show({ props: { search: 'grace' } });
    expect(screen.getByText('grace — 1 result')).toBeTruthy();
  });

  it('marks machines under tamper lockout and in maintenance', () => {
    show({ props: { tamperLockoutIds: new Set(['vm-1']), maintenanceIds: new Set(['vm-1', 'vm-2']) } });
    const first = table().querySelector('tr[data-machine="vm-1"]') as HTMLElement;
    expect(within(first).getByText('LOCKED').getAttribute('title')).toBe(
      'An employee is locked out over a tamper violation',
    );
    expect(within(first).getByText('MAINT').getAttribute('title')).toBe(
      'Maintenance mode is ON — tamper protection is suspended on this machine',
    );
    const second = table().querySelector('tr[data-machine="vm-2"]') as HTMLElement;
    expect(within(second).queryByText('LOCKED')).toBeNull();
    expect(within(second).getByText('MAINT')).toBeTruthy();
  });

  it("a row's buttons and gauges name the machine isolated from the words around it", () => {
    const name = '\u202EPC-RLO';
    show({ machines: [machine(1, { name, status: 'Online', cpuPercent: 10, memoryPercent: 20 })] });
    const row = table().querySelector('tr[data-machine="vm-1"]') as HTMLElement;
    const details = within(row).getByRole('button', { name: `Details of ${name}` });
    const remove = within(row).getByRole('button', { name: `Delete ${name}` });
    for (const button of [details, remove])
      expect([...button.querySelectorAll('bdi')].map((b) => b.textContent)).toEqual([name]);
    expect(remove.getAttribute('title')).toBe(`Delete ${isolateName(name)}`);
    fireEvent.click(remove);
    const subject = screen.getByRole('dialog', { name: 'Delete machine' }).querySelector('.vt-dialog__subject');
    expect([...(subject?.querySelectorAll('bdi') ?? [])].map((b) => b.textContent)).toEqual([
      name,
      'VM-0001',
      'Person 0001',
    ]);
    expect(
      within(row)
        .getAllByRole('meter')
        .map((meter) => meter.getAttribute('aria-label')),
    ).toEqual([`CPU of ${isolateName(name)}`, `RAM of ${isolateName(name)}`]);
  });

  it('draws measured use as a bar with its percent, and unmeasured use as a dash', () => {
    show();
    const first = table().querySelector('tr[data-machine="vm-1"]') as HTMLElement;
    expect(
      within(first)
        .getByRole('meter', { name: `CPU of ${isolateName('ENG-WS-0001')}` })
        .getAttribute('aria-valuetext'),
    ).toBe('91%');
    expect(
      within(first)
        .getByRole('meter', { name: `RAM of ${isolateName('ENG-WS-0001')}` })
        .getAttribute('aria-valuetext'),
    ).toBe('82%');
    const second = table().querySelector('tr[data-machine="vm-2"]') as HTMLElement;
    expect(within(second).queryByRole('meter')).toBeNull();
  });

  it('pages a large fleet and a new search starts at the first page', () => {
    const many = Array.from({ length: 7 }, (_, i) => machine(i + 1));
    const { rerender } = show({ machines: many, pageSize: 3 });
    expect(bodyRows()).toEqual(['vm-1', 'vm-2', 'vm-3']);
    const pages = screen.getByRole('navigation', { name: 'virtual machines pages (top)' });
    fireEvent.click(within(pages).getByRole('button', { name: 'Page 3' }));
    expect(bodyRows()).toEqual(['vm-7']);
    expect(footer()).toBe('Showing 7 of 7 virtual machines');
    rerender({ fleet: { machines: many, loaded: true, loading: false, error: null }, search: 'Person 000' });
    expect(bodyRows()).toEqual(['vm-1', 'vm-2', 'vm-3']);
  });

  it('the connecting pulses rest while the search changes and start again once it has been still', () => {
    vi.useFakeTimers();
    const searching = () => table().classList.contains('vt-machines__table--searching');
    const { rerender } = show();
    expect(searching()).toBe(false);
    rerender({ search: 'P' });
    expect(searching()).toBe(true);
    act(() => vi.advanceTimersByTime(SEARCH_STILL_AFTER_MS - 100));
    // A further key keeps them resting for a whole pause from that key on.
    rerender({ search: 'Pe' });
    act(() => vi.advanceTimersByTime(SEARCH_STILL_AFTER_MS - 100));
    expect(searching()).toBe(true);
    // Back to the text it started from is still a change being typed.
    rerender({ search: '' });
    expect(searching()).toBe(true);
    act(() => vi.advanceTimersByTime(SEARCH_STILL_AFTER_MS));
    expect(searching()).toBe(false);
  });

  it('an Administrator sees no Delete buttons', () => {
    show({ role: 'Administrator' });
    expect(screen.queryByRole('button', { name: /^Delete / })).toBeNull();
  });
});

describe('details drawer from the table', () => {
  it('Details opens the drawer and tints the row; pressing it again for the same machine closes it', async () => {
    show();
    const details = screen.getByRole('button', { name: 'Details of ENG-WS-0001' });
    expect(details.getAttribute('title')).toBe('View VM details');
    fireEvent.click(details);
    expect(screen.getByRole('dialog', { name: 'Ada Lovelace' })).toBeTruthy();
    expect(table().querySelector('tr[data-machine="vm-1"]')?.className).toContain('open');
    // The drawer sits over the page, so the same press comes through the page's own toggle.
    fireEvent.click(screen.getByRole('button', { name: 'Details of ENG-WS-0001', hidden: true }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
  });

  it('keeps the record it opened with while the list changes', async () => {
    const { rerender } = show();
    fireEvent.click(screen.getByRole('button', { name: 'Details of ENG-WS-0001' }));
    const changed = [machine(1, { employeeName: 'Ada Lovelace', status: 'Offline' }), ...FLEET.slice(1)];
    rerender({ fleet: { machines: changed, loaded: true, loading: false, error: null } });
    const drawer = screen.getByRole('dialog', { name: 'Ada Lovelace' });
    expect(drawer.querySelector('.status-pill')?.textContent).toBe('Connected');
    expect(table().querySelector('tr[data-machine="vm-1"] .status-pill')?.textContent).toBe('Offline');
    await act(async () => {});
  });
});

describe('deleting from the table', () => {
  it('asks with the machine, code and employee, deletes, closes the drawer of that machine and reloads', async () => {
    const { refreshMachines, calls } = show({
      routes: { 'DELETE /api/vms/vm-1': () => new Response(null, { status: 204 }) },
    });
    fireEvent.click(screen.getByRole('button', { name: 'Details of ENG-WS-0001' }));
    fireEvent.click(screen.getByRole('button', { name: 'Delete ENG-WS-0001', hidden: true }));
    const dialog = screen.getByRole('dialog', { name: 'Delete machine' });
    expect(dialog.textContent).toContain('ENG-WS-0001 · VM-0001 · Ada Lovelace');
    expect(dialog.textContent).toContain(DELETE_EXPLANATION);
    fireEvent.click(within(dialog).getByRole('button', { name: 'Yes, delete permanently' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(refreshMachines).toHaveBeenCalledTimes(1);
    expect(calls.filter((call) => call.method === 'DELETE').map((call) => call.path)).toEqual(['/api/vms/vm-1']);
  });

  it('a machine without an employee leaves the name out of the subject', () => {
    show();
    fireEvent.click(screen.getByRole('button', { name: 'Delete ENG-WS-0003' }));
    expect(screen.getByRole('dialog', { name: 'Delete machine' }).textContent).toContain('ENG-WS-0003 · VM-0003');
    expect(screen.getByRole('dialog', { name: 'Delete machine' }).textContent).not.toContain('VM-0003 ·');
  });

  it('a refusal stays in the dialog with the service message and reloads nothing', async () => {
    const { refreshMachines } = show({
      routes: {
        'DELETE /api/vms/vm-2': () => json(409, { message: 'An employee account is attached to this machine.' }),
      },
    });
    fireEvent.click(screen.getByRole('button', { name: 'Delete ENG-WS-0002' }));
    fireEvent.click(screen.getByRole('button', { name: 'Yes, delete permanently' }));
    expect((await screen.findByRole('alert')).textContent).toBe('An employee account is attached to this machine.');
    expect(screen.getByRole('dialog', { name: 'Delete machine' })).toBeTruthy();
    expect(refreshMachines).not.toHaveBeenCalled();
  });
});

describe('registration from the page', () => {
  it('a registration reloads the list and closes the dialog 2 s later', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    const { refreshMachines } = show({ routes: { 'POST /api/vms': () => json(201, { id: 'new' }) } });
    fireEvent.click(screen.getByRole('button', { name: /Add VM/ }));
    fireEvent.change(screen.getByLabelText(/^FULL NAME/), { target: { value: 'Ada' } });
    fireEvent.change(screen.getByLabelText(/^WORK EMAIL/), { target: { value: 'ada@example.com' } });
    fireEvent.click(screen.getByRole('button', { name: 'Continue →' }));
    fireEvent.change(screen.getByLabelText(/^VM NAME/), { target: { value: 'ENG-1' } });
    fireEvent.change(screen.getByLabelText(/^TAILSCALE IP/), { target: { value: '100.64.0.1' } });
    fireEvent.click(screen.getByRole('button', { name: 'Continue →' }));
    fireEvent.click(
      within(screen.getByRole('dialog', { name: 'Add Virtual Machine' })).getByRole('button', { name: 'Add VM' }),
    );
    await screen.findByText('VM Added Successfully!');
    expect(refreshMachines).toHaveBeenCalledTimes(1);
    await act(async () => {
      vi.advanceTimersByTime(CLOSE_AFTER_REGISTRATION_MS - 100);
    });
    expect(screen.getByText('VM Added Successfully!')).toBeTruthy();
    await act(async () => {
      vi.advanceTimersByTime(200);
    });
    expect(screen.queryByText('VM Added Successfully!')).toBeNull();
  });
});

describe('opening a machine live from the page', () => {
  const rowOf = (id: string) => table().querySelector(`tr[data-machine="${id}"]`) as HTMLElement;
  const viewButtonOf = (id: string) => within(rowOf(id)).getAllByRole('button')[0] as HTMLButtonElement;

  it.each([
    ['vm-1', 'View', 'Open live stream', false, false],
    ['vm-2', 'View', 'VM is Offline', true, false],
    ['vm-3', 'Connecting', 'VM is Connecting', true, true],
  ])('%s: the first action reads %s, tooltip %s, disabled %s, spinner %s', (id, label, tooltip, disabled, spinner) => {
    show();
    const view = viewButtonOf(id);
    expect(view.querySelector('[aria-hidden="true"]:not(.vt-spinner)')?.textContent).toBe(label);
    expect(view.title).toBe(tooltip);
    expect(view.disabled).toBe(disabled);
    expect(view.querySelector('.vt-spinner') !== null).toBe(spinner);
  });

  it('View on a connected machine opens its live view; a disabled one opens nothing', () => {
    const { openLiveView } = show();
    fireEvent.click(viewButtonOf('vm-2'));
    expect(openLiveView).not.toHaveBeenCalled();
    fireEvent.click(viewButtonOf('vm-1'));
    expect(openLiveView).toHaveBeenCalledTimes(1);
    expect(openLiveView.mock.calls[0]?.[0].id).toBe('vm-1');
  });

  it('the drawer footer opens the live stream of a connected machine and closes the drawer', async () => {
    const { openLiveView } = show();
    fireEvent.click(screen.getByRole('button', { name: 'Details of ENG-WS-0001' }));
    const open = await screen.findByRole('button', { name: 'Open Live Stream' });
    fireEvent.click(open);
    expect(openLiveView.mock.calls.map(([m]) => m.id)).toEqual(['vm-1']);
    await waitFor(() => expect(screen.queryByRole('button', { name: 'Open Live Stream' })).toBeNull());
  });

  it.each([
    ['ENG-WS-0002', 'Offline'],
    ['ENG-WS-0003', 'Connecting…'],
  ])('the drawer of %s offers no live stream: "%s", disabled', async (name, label) => {
    const { openLiveView } = show();
    fireEvent.click(screen.getByRole('button', { name: `Details of ${name}` }));
    const drawer = await screen.findByRole('dialog');
    const button = within(drawer).getByRole('button', { name: label }) as HTMLButtonElement;
    expect(button.disabled).toBe(true);
    expect(screen.queryByRole('button', { name: 'Open Live Stream' })).toBeNull();
    fireEvent.click(button);
    expect(openLiveView).not.toHaveBeenCalled();
  });
});
