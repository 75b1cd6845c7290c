import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { createApiClient } from '../../core/api-client';
import { json, routedFetch, type Route } from '../../core/testing/fake-fetch';
import { settle } from '../../core/testing/settle';
import { mapWorkstation, type ServiceMachineRecord, type Workstation } from '../workstations/workstation';
import { COPY_FAILED } from './clipboard';
import { MachineDrawer, PRESENCE_UNAVAILABLE } from './machine-drawer';
import type { MachineServices } from './machine-services';

afterEach(() => {
  vi.useRealTimers();
});

const NOW = Date.parse('2026-12-15T08:00:00Z');

function machine(over: Partial<ServiceMachineRecord> = {}): Workstation {
  return mapWorkstation({
    id: 'vm-1',
    employeeName: 'Ada Lovelace',
    department: 'Engineering',
    name: 'ENG-WS-01',
    vmCode: 'VM-0001',
    tailscaleAddress: '100.64.0.11',
    operatingSystem: 'Windows 11 Pro',
    agentVersion: '2.4.1',
    status: 'Online',
    cpuPercent: 42,
    memoryPercent: 82,
    enrollmentState: 'Enrolled',
    ...over,
  });
}

const empty = () => new Response(null, { status: 204 });

function open(
  options: {
    machine?: Workstation;
    routes?: Record<string, Route | Route[]>;
    superAdministrator?: boolean;
    clipboard?: (text: string) => Promise<void>;
  } = {},
) {
  const routes: Record<string, Route | Route[]> = {
    'GET /api/vms/vm-1/presence': () => json(200, { notificationState: 'Idle', activeViewerCount: 0 }),
    'GET /api/vms/vm-1/uninstall-password': () => json(200, { uninstallPassword: null }),
    ...options.routes,
  };
  const fake = routedFetch(routes);
  const clipboard = vi.fn(options.clipboard ?? (() => Promise.resolve()));
  const download = vi.fn();
  const services: MachineServices = {
    client: createApiClient({ origin: 'http://service', fetch: fake.fetch }),
    clipboard,
    download,
    now: () => NOW,
    apiOrigin: 'http://service',
    presenceIntervalMs: 5_000,
  };
  const onClose = vi.fn();
  const onDeleted = vi.fn();
  const onOpenLiveView = vi.fn();
  render(
    <MachineDrawer
      machine={options.machine ?? machine()}
      superAdministrator={options.superAdministrator ?? true}
      canManage={options.superAdministrator ?? true}
      onMaintenanceChanged={vi.fn()}
      services={services}
      onClose={onClose}
      onOpenLiveView={onOpenLiveView}
      onDeleted={onDeleted}
    />,
  );
  return { ...fake, clipboard, download, onClose, onDeleted, onOpenLiveView };
}

describe('drawer header and presence', () => {
  it('names the employee, department and email, and shows the status with the machine name', async () => {
    open();
    const dialog = screen.getByRole('dialog', { name: 'Ada Lovelace' });
    expect(dialog.textContent).toContain('Engineering · —');
    expect(dialog.textContent).toContain('Connected');
    expect(dialog.textContent).toContain('ENG-WS-01');
    await settle();
  });

  it.each([
    [
      'live monitoring',
      { notificationState: 'LiveMonitoringActive', activeViewerCount: 2 },
      'Live Monitoring Active',
      '2 viewers',
    ],
    [
      'one viewer',
      { notificationState: 'LiveMonitoringActive', activeViewerCount: 1 },
      'Live Monitoring Active',
      '1 viewer',
    ],
    ['no one watching', { notificationState: 'Idle', activeViewerCount: 0 }, 'Monitoring System Active', null],
  ])('presence: %s', async (_name, presence, pill, viewers) => {
    open({ routes: { 'GET /api/vms/vm-1/presence': () => json(200, presence) } });
    await screen.findByText(pill);
    const line = screen.getByText(pill).closest('[role="status"]') as HTMLElement;
    expect(line.textContent?.match(/\d+ viewers?/)?.[0] ?? null).toBe(viewers);
  });

  it('a failed presence request shows only the unavailable line', async () => {
    open({ routes: { 'GET /api/vms/vm-1/presence': () => json(503, {}) } });
    expect(await screen.findByText(PRESENCE_UNAVAILABLE)).toBeTruthy();
  });

  it('asks for presence at once and every 5 s, and stops when the drawer closes', async () => {
    vi.useFakeTimers();
    const { count } = open();
    await act(async () => {
      await vi.advanceTimersByTimeAsync(0);
    });
    expect(count('GET /api/vms/vm-1/presence')).toBe(1);
    await act(async () => {
      await vi.advanceTimersByTimeAsync(10_000);
    });
    expect(count('GET /api/vms/vm-1/presence')).toBe(3);
    cleanup();
    await vi.advanceTimersByTimeAsync(20_000);
    expect(count('GET /api/vms/vm-1/presence')).toBe(3);
  });

  it('does not ask for presence when the machine was not connected at opening', async () => {
    const { count } = open({ machine: machine({ status: 'Offline' }) });
    await settle();
    expect(count('GET /api/vms/vm-1/presence')).toBe(0);
    expect(screen.queryByText(PRESENCE_UNAVAILABLE)).toBeNull();
  });

  it('a successful disconnect shows the machine offline at once and disables the button', async () => {
    const { calls } = open({ routes: { 'POST /api/vms/vm-1/disconnect': empty } });
    const button = screen.getByRole('button', { name: 'Disconnect' });
    expect(button.getAttribute('title')).toBe("Force this machine's agent offline now (POST /api/vms/vm-1/disconnect)");
    fireEvent.click(button);
    await waitFor(() => expect(screen.getByRole('dialog').querySelector('.status-pill')?.textContent).toBe('Offline'));
    expect((screen.getByRole('button', { name: 'Disconnect' }) as HTMLButtonElement).disabled).toBe(true);
    expect(calls.some((call) => call.method === 'POST' && call.path === '/api/vms/vm-1/disconnect')).toBe(true);
  });

  it('after a disconnect the readings and the presence are no longer shown as current', async () => {
    open({ routes: { 'POST /api/vms/vm-1/disconnect': empty } });
    await screen.findByText('Monitoring System Active');
    expect(screen.getByRole('meter', { name: 'CPU' }).getAttribute('aria-valuetext')).toBe('42%');
    fireEvent.click(screen.getByRole('button', { name: 'Disconnect' }));
    await waitFor(() => expect(screen.getByRole('dialog').querySelector('.status-pill')?.textContent).toBe('Offline'));
    expect(screen.queryByText('Monitoring System Active')).toBeNull();
    expect(screen.queryByRole('meter')).toBeNull();
    for (const label of ['CPU', 'RAM', 'NET'])
      expect(screen.getByLabelText(`${label}: not reported`).textContent).toBe('—');
  });

  it('a refused disconnect shows the service message and keeps the status', async () => {
    open({ routes: { 'POST /api/vms/vm-1/disconnect': () => json(409, { message: 'Agent is not connected.' }) } });
    fireEvent.click(screen.getByRole('button', { name: 'Disconnect' }));
    expect((await screen.findByRole('alert')).textContent).toBe('Agent is not connected.');
    expect(screen.getByRole('dialog').querySelector('.status-pill')?.textContent).toBe('Connected');
  });

  it('an Administrator sees no Disconnect, uninstall password or danger zone', async () => {
    const { count } = open({ superAdministrator: false });
    await settle();
    expect(screen.queryByRole('button', { name: 'Disconnect' })).toBeNull();
    expect(screen.queryByText('UNINSTALL PASSWORD')).toBeNull();
    expect(screen.queryByText('DANGER ZONE')).toBeNull();
    expect(count('GET /api/vms/vm-1/uninstall-password')).toBe(0);
  });

  it("the danger zone's warning names the machine isolated from the words around it", async () => {
    const name = '\u202EENG-RLO';
    open({ machine: machine({ name }) });
    await settle();
    const warning = screen.getByText(/^Permanently removes/);
    expect([...warning.querySelectorAll('bdi')].map((bdi) => bdi.textContent)).toEqual([name]);
  });

  it('the header isolates the department from the words after it', () => {
    open({ machine: machine({ department: '\u202Eמחלקה' }) });
    const meta = document.querySelector('.vt-drawer__meta') as Element;
    expect(meta.querySelector('bdi')?.textContent).toBe('\u202Eמחלקה');
    expect(meta.textContent).toBe('\u202Eמחלקה · —');
  });

  it('Escape and Close close the drawer', async () => {
    const { onClose } = open();
    fireEvent.keyDown(screen.getByRole('dialog'), { key: 'Escape' });
    fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    expect(onClose).toHaveBeenCalledTimes(2);
    await settle();
  });
});

describe('overview: agent setup', () => {
  it('an enrolled machine shows the amber note until a token is generated', async () => {
    open({
      routes: {
        'POST /api/vms/vm-1/enrollment-tokens': () =>
          json(200, { token: 'TOKEN-123', expiresUtc: '2026-12-15T09:00:00Z' }),
      },
    });
    expect(screen.getByText(/already has an agent installed/)).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Generate enrollment token' }));
    expect(await screen.findByText(/^Enrollment token generated — expires /)).toBeTruthy();
    expect(screen.queryByText(/already has an agent installed/)).toBeNull();
    expect(screen.getByText('TOKEN-123')).toBeTruthy();
    expect(screen.getByText(/"Enrollment Details" step on the employee's machine/)).toBeTruthy();
  });

  it('a token without expiry says only that it was generated', async () => {
    open({
      machine: machine({ enrollmentState: 'Pending' }),
      routes: { 'POST /api/vms/vm-1/enrollment-tokens': () => json(200, { token: 'T' }) },
    });
    expect(screen.queryByText(/already has an agent installed/)).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Generate enrollment token' }));
    expect((await screen.findByText(/^Enrollment token generated/)).textContent).toBe('Enrollment token generated');
  });

  it.each([
    ['Virtual Machine ID', 'vm-1'],
    ['Enrollment Token', 'TOKEN-123'],
    ['API Address', 'http://service'],
  ])('Copy %s puts its value on the clipboard', async (label, value) => {
    const { clipboard } = open({
      routes: { 'POST /api/vms/vm-1/enrollment-tokens': () => json(200, { token: 'TOKEN-123' }) },
    });
    fireEvent.click(screen.getByRole('button', { name: 'Generate enrollment token' }));
    fireEvent.click(await screen.findByRole('button', { name: `Copy ${label}` }));
    await waitFor(() => expect(clipboard).toHaveBeenCalledWith(value));
    expect(clipboard).toHaveBeenCalledTimes(1);
  });

  it('a refused clipboard shows a clear failure line', async () => {
    open({
      routes: { 'POST /api/vms/vm-1/enrollment-tokens': () => json(200, { token: 'TOKEN-123' }) },
      clipboard: () => Promise.reject(new Error('denied')),
    });
    fireEvent.click(screen.getByRole('button', { name: 'Generate enrollment token' }));
    fireEvent.click(await screen.findByRole('button', { name: 'Copy Enrollment Token' }));
    expect(await screen.findByText(COPY_FAILED)).toBeTruthy();
  });

  it('a refused token shows the service message', async () => {
    open({ routes: { 'POST /api/vms/vm-1/enrollment-tokens': () => json(429, { message: 'Too many tokens.' }) } });
    fireEvent.click(screen.getByRole('button', { name: 'Generate enrollment token' }));
    expect((await screen.findByRole('alert')).textContent).toBe('Too many tokens.');
  });

  it('security reads Verified when connected and Unavailable otherwise', async () => {
    open({ machine: machine({ status: 'Offline' }) });
    const security = screen.getByRole('region', { name: 'Security' });
    expect(within(security).getByText('Unavailable')).toBeTruthy();
    cleanup();
    open();
    expect(within(screen.getByRole('region', { name: 'Security' })).getByText('Verified')).toBeTruthy();
    await settle();
  });
});

describe('overview: uninstall password', () => {
  const section = () => screen.getByRole('region', { name: 'UNINSTALL PASSWORD' });

  it.each([
    ['none set', { uninstallPassword: null }, 'Not set — no password required to uninstall', 'Set'],
    ['a password', { uninstallPassword: 'hunter22' }, '••••••••', 'Change'],
  ])('%s', async (_name, body, shown, button) => {
    open({ routes: { 'GET /api/vms/vm-1/uninstall-password': () => json(200, body) } });
    expect(within(section()).getByText('Loading…')).toBeTruthy();
    expect(await within(section()).findByText(shown)).toBeTruthy();
    expect(within(section()).getByRole('button', { name: button })).toBeTruthy();
  });

  it('a failed read says so', async () => {
    open({ routes: { 'GET /api/vms/vm-1/uninstall-password': () => json(500, {}) } });
    expect(await within(section()).findByText('Could not load the uninstall password.')).toBeTruthy();
  });

  it('reveal shows the password and hide masks it again; copy puts it on the clipboard', async () => {
    const { clipboard } = open({
      routes: { 'GET /api/vms/vm-1/uninstall-password': () => json(200, { uninstallPassword: 'hunter22' }) },
    });
    fireEvent.click(await within(section()).findByRole('button', { name: 'Reveal' }));
    expect(within(section()).getByText('hunter22')).toBeTruthy();
    fireEvent.click(within(section()).getByRole('button', { name: 'Hide' }));
    expect(within(section()).queryByText('hunter22')).toBeNull();
    fireEvent.click(within(section()).getByRole('button', { name: 'Copy uninstall password' }));
    await waitFor(() => expect(clipboard).toHaveBeenCalledWith('hunter22'));
  });

  it('is read once per drawer, not again when the overview tab comes back', async () => {
    const { count } = open();
    await within(section()).findByText('Not set — no password required to uninstall');
    fireEvent.click(screen.getByRole('tab', { name: 'Metrics' }));
    fireEvent.click(screen.getByRole('tab', { name: 'Overview' }));
    await settle();
    expect(count('GET /api/vms/vm-1/uninstall-password')).toBe(1);
  });

  async function typePassword(typed: string) {
    const fake = open({ routes: { 'PUT /api/vms/vm-1/uninstall-password': empty } });
    fireEvent.click(await within(section()).findByRole('button', { name: 'Set' }));
    fireEvent.change(within(section()).getByPlaceholderText('At least 6 characters'), { target: { value: typed } });
    return { ...fake, save: within(section()).getByRole('button', { name: 'Save' }) as HTMLButtonElement };
  }

  it('six characters with spaces around are saved trimmed', async () => {
    const { calls, save } = await typePassword('  abcdef  ');
    expect(save.disabled).toBe(false);
    fireEvent.click(save);
    await within(section()).findByRole('button', { name: 'Change' });
    expect(calls.filter((call) => call.method === 'PUT').map((call) => call.body)).toEqual([{ password: 'abcdef' }]);
    fireEvent.click(within(section()).getByRole('button', { name: 'Reveal' }));
    expect(within(section()).getByText('abcdef')).toBeTruthy();
  });

  it('five characters with spaces around keep Save disabled, and a press sends nothing', async () => {
    const { calls, save } = await typePassword('  abcde  ');
    expect(save.disabled).toBe(true);
    fireEvent.click(save);
    await settle();
    expect(calls.filter((call) => call.method === 'PUT')).toEqual([]);
    expect(within(section()).getByPlaceholderText('At least 6 characters')).toBeTruthy();
  });

  it('Change is prefilled with the current password, and Clear saves none', async () => {
    const { calls } = open({
      routes: {
        'GET /api/vms/vm-1/uninstall-password': () => json(200, { uninstallPassword: 'hunter22' }),
        'PUT /api/vms/vm-1/uninstall-password': empty,
      },
    });
    fireEvent.click(await within(section()).findByRole('button', { name: 'Change' }));
    expect((within(section()).getByPlaceholderText('At least 6 characters') as HTMLInputElement).value).toBe(
      'hunter22',
    );
    fireEvent.click(within(section()).getByRole('button', { name: 'Clear' }));
    expect(await within(section()).findByText('Not set — no password required to uninstall')).toBeTruthy();
    expect(calls.find((call) => call.method === 'PUT')?.body).toEqual({ password: null });
  });

  it('a failed save shows the message and stays in editing with the text kept', async () => {
    open({ routes: { 'PUT /api/vms/vm-1/uninstall-password': () => json(400, { message: 'Password too weak.' }) } });
    fireEvent.click(await within(section()).findByRole('button', { name: 'Set' }));
    fireEvent.change(within(section()).getByPlaceholderText('At least 6 characters'), { target: { value: 'abcdef' } });
    fireEvent.click(within(section()).getByRole('button', { name: 'Save' }));
    expect((await within(section()).findByRole('alert')).textContent).toBe('Password too weak.');
    expect((within(section()).getByPlaceholderText('At least 6 characters') as HTMLInputElement).value).toBe('abcdef');
  });
});

describe('overview: danger zone', () => {
  it('asks first, then deletes and reports it', async () => {
    const { onDeleted, calls } = open({ routes: { 'DELETE /api/vms/vm-1': empty } });
    fireEvent.click(screen.getByRole('button', { name: 'Delete machine' }));
    expect(screen.getByText('Are you sure?')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Yes, delete permanently' }));
    await waitFor(() => expect(onDeleted).toHaveBeenCalledTimes(1));
    expect(calls.some((call) => call.method === 'DELETE')).toBe(true);
  });

  it('a refusal shows the message above the box and closes the confirmation', async () => {
    const { onDeleted } = open({
      routes: {
        'DELETE /api/vms/vm-1': () => json(409, { message: 'An employee account is attached to this machine.' }),
      },
    });
    fireEvent.click(screen.getByRole('button', { name: 'Delete machine' }));
    fireEvent.click(screen.getByRole('button', { name: 'Yes, delete permanently' }));
    expect(await screen.findByText('An employee account is attached to this machine.')).toBeTruthy();
    expect(screen.queryByText('Are you sure?')).toBeNull();
    expect(onDeleted).not.toHaveBeenCalled();
  });
});

describe('metrics tab', () => {
  it('a connected machine shows its current use and the stream figures', async () => {
    open();
    fireEvent.click(screen.getByRole('tab', { name: 'Metrics' }));
    const panel = screen.getByRole('tabpanel');
    expect(within(panel).getByRole('meter', { name: 'CPU Usage' }).getAttribute('aria-valuetext')).toBe('42%');
    // 82 is amber against 85 and 70 here.
    expect(within(panel).getByText('Moderate')).toBeTruthy();
    expect(panel.textContent).toContain('1920 × 1080');
    expect(panel.textContent).toContain('Not reported');
    await settle();
  });

  it.each([
    ['Connecting', 'VM is connecting…'],
    ['Offline', 'VM is offline'],
    ['AgentStopped', 'VM is offline'],
  ])('a %s machine has no metrics', async (status, line) => {
    open({ machine: machine({ status }) });
    fireEvent.click(screen.getByRole('tab', { name: 'Metrics' }));
    expect(screen.getByText('Metrics unavailable')).toBeTruthy();
    expect(screen.getByText(line)).toBeTruthy();
    await settle();
  });

  it('arrow keys move between tabs', async () => {
    open();
    const overview = screen.getByRole('tab', { name: 'Overview' });
    fireEvent.keyDown(overview, { key: 'ArrowRight' });
    expect(screen.getByRole('tab', { name: 'Policy' }).getAttribute('aria-selected')).toBe('true');
    fireEvent.keyDown(screen.getByRole('tab', { name: 'Policy' }), { key: 'End' });
    expect(document.activeElement).toBe(screen.getByRole('tab', { name: 'Certificates' }));
    await settle();
  });
});

describe('activity tab', () => {
  it('lists the events, tinting failures, and asks again each time it opens', async () => {
    const { count } = open({
      routes: {
        'GET /api/audit-events': () =>
          json(200, {
            items: [
              {
                id: 'e1',
                eventType: 'AgentConnected',
                result: 'Success',
                sourceAddress: '100.64.0.11',
                utcTimestamp: '2026-12-15T07:00:00Z',
              },
              { id: 'e2', eventType: '', result: 'Failure', sourceAddress: null, utcTimestamp: '2026-12-15T06:00:00Z' },
            ],
          }),
      },
    });
    fireEvent.click(screen.getByRole('tab', { name: 'Activity' }));
    const rows = await screen.findAllByRole('listitem');
    expect(rows[0]?.textContent).toContain('AgentConnected');
    expect(rows[0]?.textContent).toContain('Success · 100.64.0.11');
    expect(rows[0]?.className).not.toContain('failed');
    expect(rows[1]?.textContent).toContain('Event');
    expect(rows[1]?.className).toContain('failed');
    fireEvent.click(screen.getByRole('tab', { name: 'Overview' }));
    fireEvent.click(screen.getByRole('tab', { name: 'Activity' }));
    await screen.findAllByRole('listitem');
    expect(count('GET /api/audit-events')).toBe(2);
  });

  const NOT_THE_SAME = 'This is not the same as no activity having been recorded.';

  it.each([
    ['an empty trail says so, without the failure note', () => json(200, { items: [] }), 'No activity recorded', false],
    [
      'a failed load shows the message and the note',
      () => json(500, { message: 'Audit store offline.' }),
      'Audit store offline.',
      true,
    ],
  ])('%s', async (_name, route, text, noted) => {
    open({ routes: { 'GET /api/audit-events': route } });
    fireEvent.click(screen.getByRole('tab', { name: 'Activity' }));
    expect(await screen.findByText(text)).toBeTruthy();
    expect(screen.queryByText(NOT_THE_SAME) !== null).toBe(noted);
  });
});

describe('recordings tab', () => {
  it('stands between Activity and Report and lists the machine recordings', async () => {
    const { count } = open({
      routes: {
        'GET /api/vms/vm-1/recordings/page': () =>
          json(200, {
            items: [{ id: 'r1', startedUtc: '2026-12-15T07:00:00Z', durationSeconds: 300, sizeBytes: 2048, kind: '' }],
            totalCount: 1,
          }),
      },
    });
    const labels = screen.getAllByRole('tab').map((tab) => tab.textContent);
    expect(labels.slice(labels.indexOf('Activity'))).toEqual(['Activity', 'Recordings', 'Report', 'Certificates']);
    fireEvent.click(screen.getByRole('tab', { name: 'Recordings' }));
    expect(await screen.findByText('5m 0s · 2.0 KB')).toBeTruthy();
    expect(count('GET /api/vms/vm-1/recordings/page')).toBe(1);
  });
});

describe('certificates tab', () => {
  const list = [
    {
      id: 'c1',
      thumbprint: 'AAAABBBBCCCCDDDDEEEE',
      status: 'Active',
      issuedUtc: '2026-12-01T00:00:00Z',
      expiresUtc: '2027-12-01T00:00:00Z',
    },
    {
      id: 'c2',
      thumbprint: '11112222333344445555',
      status: 'Active',
      issuedUtc: '2025-01-01T00:00:00Z',
      expiresUtc: '2026-01-01T00:00:00Z',
    },
    {
      id: 'c3',
      thumbprint: '9999888877776666',
      status: 'Revoked',
      issuedUtc: '2026-06-01T00:00:00Z',
      expiresUtc: '2027-06-01T00:00:00Z',
    },
  ];

  it('shows each certificate with its badge, and Revoke only on active ones', async () => {
    open({ routes: { 'GET /api/vms/vm-1/certificates': () => json(200, list) } });
    fireEvent.click(screen.getByRole('tab', { name: 'Certificates' }));
    const items = await screen.findAllByRole('listitem');
    expect(items.map((item) => item.querySelector('.vt-badge')?.textContent)).toEqual(['Active', 'Expired', 'Revoked']);
    expect(items[0]?.textContent).toContain('AAAABBBBCCCCDDDD…');
    expect(items.map((item) => within(item).queryByRole('button') !== null)).toEqual([true, false, false]);
  });

  it('revoke revokes and reloads the list', async () => {
    const { count, calls } = open({
      routes: {
        'GET /api/vms/vm-1/certificates': [() => json(200, list), () => json(200, [{ ...list[0], status: 'Revoked' }])],
        'POST /api/vms/certificates/c1/revoke': empty,
      },
    });
    fireEvent.click(screen.getByRole('tab', { name: 'Certificates' }));
    fireEvent.click(await screen.findByRole('button', { name: /^Revoke certificate/ }));
    await waitFor(() => expect(count('GET /api/vms/vm-1/certificates')).toBe(2));
    expect(await screen.findByText('Revoked')).toBeTruthy();
    expect(calls.some((call) => call.path === '/api/vms/certificates/c1/revoke')).toBe(true);
  });

  it('issue shows the file and password once, offers the download and the copy, and reloads', async () => {
    const { count, download, clipboard } = open({
      routes: {
        'GET /api/vms/vm-1/certificates': () => json(200, []),
        'POST /api/vms/vm-1/certificates': () => json(200, { pfxBase64: 'AAEC', exportPassword: 'Xp0rt-Pw' }),
      },
    });
    fireEvent.click(screen.getByRole('tab', { name: 'Certificates' }));
    expect(await screen.findByText('No certificates issued yet')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Issue New' }));
    expect(await screen.findByText('Certificate issued — shown once')).toBeTruthy();
    expect(screen.getByText('Xp0rt-Pw')).toBeTruthy();
    await waitFor(() => expect(count('GET /api/vms/vm-1/certificates')).toBe(2));
    fireEvent.click(screen.getByRole('button', { name: 'Download PFX' }));
    expect(download).toHaveBeenCalledWith('AAEC', 'VM-0001-agent-cert.pfx');
    fireEvent.click(screen.getByRole('button', { name: 'Copy Password' }));
    await waitFor(() => expect(clipboard).toHaveBeenCalledWith('Xp0rt-Pw'));
    // Held by the drawer: still there after switching tabs.
    fireEvent.click(screen.getByRole('tab', { name: 'Overview' }));
    fireEvent.click(screen.getByRole('tab', { name: 'Certificates' }));
    expect(await screen.findByText('Xp0rt-Pw')).toBeTruthy();
  });

  it('a failed issue shows the service message above the list', async () => {
    open({
      routes: {
        'GET /api/vms/vm-1/certificates': () => json(200, []),
        'POST /api/vms/vm-1/certificates': () => json(500, {}),
      },
    });
    fireEvent.click(screen.getByRole('tab', { name: 'Certificates' }));
    await screen.findByText('No certificates issued yet');
    fireEvent.click(screen.getByRole('button', { name: 'Issue New' }));
    expect((await screen.findByRole('alert')).textContent).toBe('Failed to issue certificate.');
  });
});

describe('the drawer footer live stream action', () => {
  it('a machine that was just disconnected offers no live stream', async () => {
    const { onOpenLiveView } = open({ routes: { 'POST /api/vms/vm-1/disconnect': empty } });
    const stream = screen.getByRole('button', { name: 'Open Live Stream' }) as HTMLButtonElement;
    expect(stream.disabled).toBe(false);
    fireEvent.click(screen.getByRole('button', { name: 'Disconnect' }));
    const offline = (await screen.findByRole('button', { name: 'Offline' })) as HTMLButtonElement;
    expect(offline.disabled).toBe(true);
    fireEvent.click(offline);
    expect(onOpenLiveView).not.toHaveBeenCalled();
  });

  it('Open Live Stream hands over the drawer machine', () => {
    const { onOpenLiveView } = open();
    fireEvent.click(screen.getByRole('button', { name: 'Open Live Stream' }));
    expect(onOpenLiveView.mock.calls.map(([m]) => (m as Workstation).id)).toEqual(['vm-1']);
  });
});
