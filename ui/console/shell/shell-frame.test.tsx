import '@testing-library/jest-dom/vitest';
import { act, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError } from '../../core/api-error';
import { settle } from '../../core/testing/settle';
import type { ServiceMachineRecord } from '../workstations/workstation';
import { fakeShellServices, memoryAddressBar, type FakeShellOptions } from './fake-shell-services';
import { NOT_AVAILABLE_YET } from '../pages/unbuilt-page';
import { loadPageViews, pageRow } from '../pages/page-manifest';
import { useConsole, type ConsoleStores } from '../signed-in/console-context';
import type { ConsolePageProps, ConsolePageView } from '../signed-in/console-page';
import { createNavigation } from './navigation';
import { ShellFrame } from './shell-frame';
import { LAST_LIST_KEPT } from './machine-list-banner';
import { BELL_UNKNOWN } from './notifications';
import { FLEET_NOT_LOADED } from '../workstations/fleet-state';

let narrow = false;
const mediaListeners = new Set<() => void>();

// Pages load lazily: their code is loaded once here, not inside the first test that draws one.
beforeAll(loadPageViews);

beforeEach(() => {
  narrow = false;
  window.matchMedia = ((query: string) => ({
    get matches() {
      return query.includes('max-width: 860px') ? narrow : false;
    },
    media: query,
    addEventListener: (_: string, listener: () => void) => mediaListeners.add(listener),
    removeEventListener: (_: string, listener: () => void) => mediaListeners.delete(listener),
  })) as unknown as typeof window.matchMedia;
});

afterEach(() => {
  mediaListeners.clear();
});

const ada = { displayName: 'Ada Lovelace', email: 'ada@varnel.example', role: 'SuperAdministrator' };

function record(id: string, status: string, extra: Partial<ServiceMachineRecord> = {}): ServiceMachineRecord {
  return {
    id,
    employeeName: `Employee ${id}`,
    department: '',
    name: `PC-${id}`,
    vmCode: '',
    tailscaleAddress: '',
    operatingSystem: '',
    agentVersion: '',
    status,
    enrollmentState: 'Enrolled',
    ...extra,
  };
}

function mount(options: FakeShellOptions & { path?: string } = {}) {
  const fake = fakeShellServices(options);
  const address = memoryAddressBar(options.path ?? '/');
  const navigation = createNavigation(address.bar);
  const view = render(
    <ShellFrame
      services={fake.services}
      navigation={navigation}
      account={ada}
      roleLabel={(r) => r}
      onSignOut={async () => undefined}
    />,
  );
  return { ...fake, address, navigation, view };
}

const nav = () => screen.getByRole('navigation', { name: 'Console pages' });

describe('pages and the sidebar', () => {
  it('a Read-Only Monitor at "/" is moved to Employees, replacing the entry', async () => {
    const { address } = mount({ role: 'ReadOnlyMonitor' });
    await settle();
    expect(screen.getByRole('heading', { level: 1 })).toHaveTextContent('Employees');
    expect(address.entries).toEqual(['/employees']);
    expect(
      within(nav())
        .getAllByRole('button')
        .map((b) => b.textContent),
    ).toEqual(['Employees', 'Recordings', 'Screenshots', 'Activity Logs', 'Analytics']);
  });

  it('tab levels at None take their pages out of the list', async () => {
    mount({ role: 'SuperAdministrator', loaders: { tabPermissions: async () => [{ tab: 'Logs', level: 'None' }] } });
    await settle();
    expect(within(nav()).queryByRole('button', { name: 'Activity Logs' })).toBeNull();
    expect(within(nav()).getByRole('button', { name: 'Recordings' })).toBeInTheDocument();
  });

  it.each([
    [true, true],
    [false, false],
  ])('VarnelDNS enabled %s: its entry is shown %s', async (enabled, shown) => {
    mount({ loaders: { varnelDnsEnabled: async () => enabled } });
    await settle();
    expect(within(nav()).queryByRole('button', { name: 'VarnelDNS' }) !== null).toBe(shown);
  });

  it('choosing a page marks it, adds an entry and clears the search', async () => {
    const { address } = mount();
    await settle();
    const user = userEvent.setup();
    const search = screen.getByRole('searchbox', { name: 'Search VMs or employees…' });
    await user.type(search, 'ann');
    expect(search).toHaveValue('ann');
    await user.click(within(nav()).getByRole('button', { name: 'Virtual Machines' }));
    expect(screen.getByRole('searchbox')).toHaveValue('');
    expect(within(nav()).getByRole('button', { name: 'Virtual Machines' })).toHaveAttribute('aria-current', 'page');
    expect(address.entries).toEqual(['/', '/vms']);
    await user.click(within(nav()).getByRole('button', { name: 'Virtual Machines' }));
    expect(address.entries).toEqual(['/', '/vms']);
  });

  it.each([
    ['/', true],
    ['/vms', true],
    ['/employees', true],
    ['/logs', false],
    ['/recordings', true],
    ['/screenshots', true],
  ])('at %s the search box is enabled: %s', async (path, enabled) => {
    mount({ path });
    await settle();
    expect(screen.getByRole('searchbox')).toHaveProperty('disabled', !enabled);
  });

  it('the collapsed sidebar shows icons with the labels as tooltips', async () => {
    mount();
    await settle();
    const user = userEvent.setup();
    await user.click(screen.getByRole('button', { name: 'Collapse sidebar' }));
    const item = within(nav()).getByRole('button', { name: 'Recordings' });
    expect(item).toHaveAttribute('title', 'Recordings');
    expect(item).not.toHaveTextContent('Recordings');
    expect(screen.queryByText('VarnelTeam')).toBeNull();
    await user.click(screen.getByRole('button', { name: 'Expand sidebar' }));
    expect(screen.getByText('VarnelTeam')).toBeInTheDocument();
  });
});

describe('the narrow drawer', () => {
  async function narrowMount() {
    narrow = true;
    const mounted = mount();
    await settle();
    return mounted;
  }

  it('opens from the menu button and closes by Escape, the backdrop or a page choice', async () => {
    await narrowMount();
    const user = userEvent.setup();
    const sidebar = () => screen.getByRole('complementary', { hidden: true });
    expect(sidebar()).not.toHaveClass('vt-sidebar--open');
    expect(screen.queryByRole('button', { name: 'Collapse sidebar' })).toBeNull();

    await user.click(screen.getByRole('button', { name: 'Open navigation menu' }));
    expect(sidebar()).toHaveClass('vt-sidebar--open');
    await user.keyboard('{Escape}');
    expect(sidebar()).not.toHaveClass('vt-sidebar--open');

    await user.click(screen.getByRole('button', { name: 'Open navigation menu' }));
    await user.click(screen.getByTestId('drawer-backdrop'));
    expect(sidebar()).not.toHaveClass('vt-sidebar--open');

    await user.click(screen.getByRole('button', { name: 'Open navigation menu' }));
    await user.click(within(nav()).getByRole('button', { name: 'Analytics' }));
    expect(sidebar()).not.toHaveClass('vt-sidebar--open');
  });

  it('closes when the window is widened', async () => {
    await narrowMount();
    const user = userEvent.setup();
    await user.click(screen.getByRole('button', { name: 'Open navigation menu' }));
    narrow = false;
    act(() => mediaListeners.forEach((listener) => listener()));
    expect(screen.queryByRole('button', { name: 'Open navigation menu' })).toBeNull();
    narrow = true;
    act(() => mediaListeners.forEach((listener) => listener()));
    expect(screen.getByRole('complementary', { hidden: true })).not.toHaveClass('vt-sidebar--open');
  });
});

describe('the top bar pills', () => {
  it('the health pill follows the machines, and reads "Status not updating" while the link is down', async () => {
    const { setLiveStatus } = mount({ loadFleet: async () => [record('1', 'Online'), record('2', 'Online')] });
    await settle();
    const pill = () => document.querySelector('[data-pill="health"]') as HTMLElement;
    expect(pill()).toHaveTextContent('2 VMs healthy');
    expect(pill()).toHaveAttribute('data-colour', 'green');
    act(() => setLiveStatus('down'));
    expect(pill()).toHaveTextContent('Status not updating');
    expect(pill()).toHaveAttribute('data-colour', 'gray3');
  });

  it.each([
    [7, 9, '7/9 controls enforced', 'amber'],
    [9, 9, '9/9 controls enforced', 'blue'],
  ])('posture %i of %i', async (enforcedCount, totalCount, label, colour) => {
    mount({ loaders: { posture: async () => ({ enforcedCount, totalCount }) } });
    await settle();
    const pill = document.querySelector('[data-pill="posture"]');
    expect(pill).toHaveTextContent(label);
    expect(pill).toHaveAttribute('data-colour', colour);
  });

  it('no posture pill when the posture did not load', async () => {
    mount();
    await settle();
    expect(document.querySelector('[data-pill="posture"]')).toBeNull();
  });
});

describe('the machine-list banner', () => {
  it('a failed load shows the red banner; Retry reads "Retrying…" while it runs and clears it on success', async () => {
    let answer: () => Promise<ServiceMachineRecord[]> = () => Promise.reject(new ApiError('Service unavailable.', 503));
    const load = vi.fn(() => answer());
    mount({ loadFleet: load });
    await settle();
    const banner = screen.getByRole('alert');
    expect(banner).toHaveTextContent('Could not load virtual machines');
    expect(banner).toHaveTextContent('Service unavailable. The list below is not showing this estate.');
    expect(banner).not.toHaveTextContent(LAST_LIST_KEPT.trim());

    let release!: (records: ServiceMachineRecord[]) => void;
    answer = () => new Promise((resolve) => (release = resolve));
    const user = userEvent.setup();
    await user.click(within(banner).getByRole('button', { name: 'Retry' }));
    expect(within(banner).getByRole('button', { name: 'Retrying…' })).toBeDisabled();
    await act(async () => release([record('1', 'Online')]));
    expect(screen.queryByRole('alert')).toBeNull();
    expect(load).toHaveBeenCalledTimes(2);
  });

  it('a failed first load reads as not loaded: the health pill says so and the bell counts nothing', async () => {
    mount({
      loadFleet: () => Promise.reject(new ApiError('Service unavailable.', 503)),
      loaders: { maintenance: async () => [{ machineId: '1', employeeName: 'x' }] },
    });
    await settle();
    expect(document.querySelector('[data-pill="health"]')).toHaveTextContent(FLEET_NOT_LOADED);
    expect(screen.getByRole('button', { name: BELL_UNKNOWN })).toBeInTheDocument();
    expect(document.querySelector('.vt-bell__badge')).toHaveTextContent('?');
  });

  it('a failed reload keeps the last list, and the banner says it is not the current one', async () => {
    const load = vi
      .fn<() => Promise<ServiceMachineRecord[]>>()
      .mockResolvedValueOnce([record('1', 'Offline')])
      .mockRejectedValueOnce(new ApiError('Service unavailable.', 503));
    const { services } = mount({ loadFleet: load });
    await settle();
    await act(async () => services.fleet.reload());
    expect(screen.getByRole('alert')).toHaveTextContent(
      `Service unavailable. The list below is not showing this estate.${LAST_LIST_KEPT}`,
    );
    expect(document.querySelector('[data-pill="health"]')).toHaveTextContent('1 offline');
  });

  it('a required password change shows the blue banner without a button', async () => {
    mount({
      loadFleet: () => Promise.reject(new ApiError('You must change your password.', 403, 'password_change_required')),
    });
    await settle();
    expect(screen.queryByRole('alert')).toBeNull();
    const banner = screen.getByRole('status');
    expect(banner).toHaveTextContent('Password change required');
    expect(banner).toHaveTextContent(
      'You must change your password. Open the profile menu at the bottom of the sidebar and choose Change Password.',
    );
    expect(within(banner).queryByRole('button')).toBeNull();
  });
});

describe('the notifications bell', () => {
  it('counts the items, lists them in the panel and closes on a press outside', async () => {
    mount({
      loadFleet: async () => [record('1', 'Error'), record('2', 'UpdateRequired')],
      loaders: { maintenance: async () => [{ machineId: '1', employeeName: 'x' }] },
    });
    await settle();
    const bell = screen.getByRole('button', { name: '3 notifications' });
    expect(bell).toHaveTextContent('3');
    const user = userEvent.setup();
    await user.click(bell);
    const panel = screen.getByRole('dialog', { name: 'Notifications' });
    expect(
      within(panel)
        .getAllByRole('listitem')
        .map((item) => item.getAttribute('data-kind')),
    ).toEqual(['maintenanceMode', 'vmError', 'agentUpdate']);
    expect(panel).toHaveTextContent('1 machine has protection suspended (maintenance mode)Employee 1');
    expect(panel).toHaveTextContent('The product has no alert history yet');
    await user.click(screen.getByRole('heading', { level: 1 }));
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('with nothing to report the bell has no badge and the panel says so', async () => {
    mount();
    await settle();
    const user = userEvent.setup();
    await user.click(screen.getByRole('button', { name: 'Notifications' }));
    const panel = screen.getByRole('dialog', { name: 'Notifications' });
    expect(panel).toHaveTextContent('Nothing to report');
    expect(panel).toHaveTextContent('0 machines checked · no one on break.');
  });

  it('after a failed load the panel does not claim there is nothing', async () => {
    mount({ loadFleet: () => Promise.reject(new Error('Gateway timeout.')) });
    await settle();
    const user = userEvent.setup();
    await user.click(screen.getByRole('button', { name: BELL_UNKNOWN }));
    const panel = screen.getByRole('dialog', { name: 'Notifications' });
    expect(panel).toHaveTextContent('Could not check for problems');
    expect(panel).toHaveTextContent('Gateway timeout.');
    expect(panel).toHaveTextContent('This is not the same as there being none.');
  });
});

describe('the signed-in lifetime', () => {
  it('starts the hub on mount; unmounting stops it and empties the fleet and lists', async () => {
    const fake = mount({
      loadFleet: async () => [record('1', 'Online')],
      loaders: { tamperLockouts: async () => [{ machineId: '1', employeeName: 'A' }] },
    });
    await settle();
    expect(fake.hubCalls).toEqual(['signIn']);
    expect(fake.services.fleet.getSnapshot().machines).toHaveLength(1);
    expect(fake.services.watch.getSnapshot().tamperLockouts).toHaveLength(1);
    fake.view.unmount();
    expect(fake.hubCalls).toEqual(['signIn', 'signOut']);
    expect(fake.services.fleet.getSnapshot().machines).toHaveLength(0);
    expect(fake.services.watch.getSnapshot().tamperLockouts).toHaveLength(0);
  });
});

describe('the page area', () => {
  const seen: Array<{ props: ConsolePageProps; stores: ConsoleStores }> = [];
  function RecordingPage(props: ConsolePageProps) {
    const stores = useConsole();
    seen.push({ props, stores });
    return <p>machines: {stores.fleet.machines.length}</p>;
  }
  const row: { view: ConsolePageView } = pageRow('vms');
  const builtView = row.view;
  beforeEach(() => {
    seen.length = 0;
    row.view = RecordingPage;
  });
  afterEach(() => {
    row.view = builtView;
  });

  it('a page gets the search text as a prop, and the fleet and the watch lists from the console', async () => {
    mount({
      path: '/vms',
      loadFleet: async () => [record('a', 'Connected'), record('b', 'Offline')],
      loaders: { tamperLockouts: async () => [{ machineId: 'b', employeeName: 'Employee b' }] },
    });
    await settle();
    expect(await screen.findByText('machines: 2')).toBeInTheDocument();
    await userEvent.setup().type(screen.getByRole('searchbox'), 'pc');
    const last = seen.at(-1) as (typeof seen)[number];
    expect(last.props.search).toBe('pc');
    expect(last.props.title).toBe('Virtual Machines');
    expect([...last.stores.tamperLockoutIds]).toEqual(['b']);
    expect(last.stores.account).toEqual(ada);
    expect(last.stores.role).toBe('SuperAdministrator');
  });

  it('a page not built yet shows its title and says so in one line', async () => {
    mount({ path: '/logs' });
    await settle();
    const area = screen.getByRole('main', { name: 'Activity Logs' });
    expect(within(area).getByRole('heading', { level: 2, name: 'Activity Logs' })).toBeInTheDocument();
    expect(within(area).getByText(NOT_AVAILABLE_YET)).toBeInTheDocument();
  });
});
