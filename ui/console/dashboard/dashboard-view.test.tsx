import '@testing-library/jest-dom/vitest';
import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { settle } from '../../core/testing/settle';
import type { OwnAccount } from '../../core/own-account';
import { CONSENT_SENTENCE, NO_VMS_REGISTERED, TICKETS_SENTENCE } from '../insights/fleet-insights';
import type { FleetSnapshot } from '../workstations/fleet-store';
import { mapWorkstation, type ServiceMachineRecord, type Workstation } from '../workstations/workstation';
import type { ActivitySummary } from './api';
import { DashboardView, type SummaryLoader } from './dashboard-view';
import { FLEET_NOT_LOADED, NOTHING_KNOWN_TO_REPORT } from '../workstations/fleet-state';

let next = 0;
function record(status: string, extra: Partial<ServiceMachineRecord> = {}): ServiceMachineRecord {
  next++;
  return {
    id: `vm-${next}`,
    employeeName: `Person ${next}`,
    department: 'Ops',
    name: `PC-${next}`,
    vmCode: `VM-${next}`,
    tailscaleAddress: `100.64.0.${next}`,
    operatingSystem: '',
    agentVersion: '',
    status,
    enrollmentState: 'Enrolled',
    ...extra,
  };
}

const fleetOf = (...records: ServiceMachineRecord[]): FleetSnapshot => ({
  machines: records.map(mapWorkstation),
  loaded: true,
  loading: false,
  error: null,
});

const ada: OwnAccount = {
  displayName: 'Ada Lovelace',
  email: 'ada@varnel.example',
  role: 'SuperAdministrator',
  lastLoginUtc: '2026-12-14T07:05:00Z',
};

const week: ActivitySummary = {
  totalSeconds: 11220,
  productiveSeconds: 7200,
  neutralSeconds: 3600,
  unproductiveSeconds: 420,
  unknownSeconds: 0,
};

const failing: SummaryLoader = () => Promise.reject(new Error('Failed to load analytics.'));

function show(
  fleet: FleetSnapshot,
  options: {
    search?: string;
    account?: OwnAccount | null;
    loadSummary?: SummaryLoader;
    openLiveView?: (machine: Workstation) => void;
  } = {},
) {
  return render(
    <DashboardView
      openLiveView={options.openLiveView ?? (() => undefined)}
      fleet={fleet}
      search={options.search ?? ''}
      account={options.account === undefined ? ada : options.account}
      loadSummary={options.loadSummary ?? failing}
      now={() => new Date(2026, 11, 15, 9, 0)}
    />,
  );
}

/** The final values of a figure card (the counting numbers' spoken text). */
const FIGURE_KINDS: Record<string, string> = {
  'Connected VMs': 'connected',
  People: 'people',
  'Needs Attention': 'attention',
  'Uptime Rate': 'uptime',
};

function figure(title: string) {
  // Found by its mark rather than by role: role queries over the whole page are slow in jsdom.
  const card = document.querySelector(`[data-figure="${FIGURE_KINDS[title]}"]`) as HTMLElement;
  expect(card).toHaveAccessibleName(title);
  const values = [...card.querySelectorAll('.vt-dash-figure__value .visually-hidden')].map((n) => n.textContent);
  return { card, value: values.join(' / '), foot: card.querySelector('.vt-dash-figure__foot')?.textContent ?? '' };
}

const insights = (container: HTMLElement) =>
  [...container.querySelectorAll('.vt-dash-insights li')].map((li) => li.textContent);

describe('the dashboard with no machines', () => {
  it('reads 0 / 0 without a trend, 0.0 % uptime, "Nothing enrolled" and the no-machine insights', async () => {
    const view = show(fleetOf());
    await settle();
    expect(figure('Connected VMs').value).toBe('0 / 0');
    expect(figure('Connected VMs').foot).toBe('0 of 0 online');
    expect(figure('Connected VMs').card.querySelector('[data-trend]')).toBeNull();
    expect(figure('Uptime Rate').value).toBe('0.0%');
    expect(figure('People').foot).toBe('0 people monitored');
    expect(figure('Needs Attention').foot).toBe('All healthy');
    expect(insights(view.container)).toEqual([NO_VMS_REGISTERED, TICKETS_SENTENCE, CONSENT_SENTENCE]);
    expect(view.container.querySelector('[data-pill="intelligence"]')).toHaveTextContent('Nothing enrolled');
    expect(view.container.querySelector('[data-pill="dashboard-health"]')).toHaveTextContent('No VMs enrolled');
    expect(screen.getByText('No VMs found')).toBeInTheDocument();
    expect(screen.queryByText(/No results match/)).toBeNull();
  });
});

describe('the dashboard when the machine list could not be loaded', () => {
  it('counts nothing: dashes instead of zeros, "not loaded" pills and lines, no insights over an empty fleet', async () => {
    const view = show({
      ...fleetOf(),
      loaded: false,
      error: { message: 'The machine store is unavailable.', code: null },
    });
    await settle();
    for (const title of ['Connected VMs', 'People', 'Needs Attention', 'Uptime Rate']) {
      expect(figure(title).card.querySelector('.vt-dash-figure__value')).toHaveTextContent(/^—$/);
    }
    expect(figure('Connected VMs').foot).toBe(FLEET_NOT_LOADED);
    expect(figure('People').foot).toBe(FLEET_NOT_LOADED);
    expect(view.container.querySelector('[data-pill="intelligence"]')).toHaveTextContent(FLEET_NOT_LOADED);
    expect(view.container.querySelector('[data-pill="dashboard-health"]')).toHaveTextContent(FLEET_NOT_LOADED);
    expect(view.container.querySelector('.vt-dash-count')).toHaveTextContent(/^—$/);
    expect(screen.queryByText('No VMs found')).toBeNull();
    expect(insights(view.container)).toEqual([]);
    expect(screen.getByText(NOTHING_KNOWN_TO_REPORT)).toBeInTheDocument();
  });

  it('a failed reload keeps the last good figures', async () => {
    show({ ...fleetOf(record('Online'), record('Offline')), error: { message: 'Down.', code: null } });
    await settle();
    expect(figure('Connected VMs').value).toBe('1 / 2');
  });
});

describe('figures and greeting', () => {
  it.each([
    [
      'three of five connected: 60.0 % and up',
      ['Online', 'Online', 'Online', 'Offline', 'Error'],
      '3 / 5',
      '60.0%',
      'up',
    ],
    [
      'two of five connected: 40.0 % and down',
      ['Online', 'Online', 'Offline', 'Offline', 'Error'],
      '2 / 5',
      '40.0%',
      'down',
    ],
  ])('%s', async (_, statuses, connected, uptime, trend) => {
    show(fleetOf(...statuses.map((s) => record(s))));
    await settle();
    expect(figure('Connected VMs').value).toBe(connected);
    expect(figure('Uptime Rate').value).toBe(uptime);
    const mark = figure('Connected VMs').card.querySelector('[data-trend]');
    expect(mark).toHaveAttribute('data-trend', trend);
    expect(mark).toHaveTextContent(uptime);
  });

  it('greets by first name, and with "there" without a display name', async () => {
    show(fleetOf());
    const greeting = screen.getByRole('heading', { level: 2, name: 'Welcome back, Ada' });
    // The name stands isolated from the words before it.
    expect([...greeting.querySelectorAll('bdi')].map((bdi) => bdi.textContent)).toEqual(['Ada']);
    expect(screen.getByText("Tuesday, December 15 · Here's how your estate is doing.")).toBeInTheDocument();
    cleanup();
    show(fleetOf(), { account: { ...ada, displayName: '' } });
    expect(screen.getByRole('heading', { level: 2, name: 'Welcome back, there' })).toBeInTheDocument();
    expect(screen.getByRole('region', { name: 'Your account' })).toHaveTextContent('—');
    await settle();
  });

  it('shows the role as sent, the fixed "Administrator" badge and the last sign-in', async () => {
    show(fleetOf());
    await settle();
    const profile = screen.getByRole('region', { name: 'Your account' });
    expect(within(profile).getByText('SuperAdministrator')).toBeInTheDocument();
    expect(within(profile).getByText('Administrator')).toBeInTheDocument();
    expect(within(profile).getByText(/^Last sign-in /)).not.toHaveTextContent('Last sign-in —');
    cleanup();
    show(fleetOf(), { account: { ...ada, lastLoginUtc: null } });
    expect(screen.getByText('Last sign-in —')).toBeInTheDocument();
    await settle();
  });

  it('counts people by distinct names and shows the transitional footnote', async () => {
    show(
      fleetOf(
        record('Online', { employeeName: 'Ada' }),
        record('Connecting', { employeeName: 'Ada' }),
        record('Online', { employeeName: '' }),
      ),
    );
    await settle();
    expect(figure('People').value).toBe('1');
    expect(figure('People').foot).toBe('1 person monitored');
    expect(figure('Needs Attention').foot).toBe('1 still connecting');
    expect(screen.getByText('Nothing needs review — but 1 machine is still connecting.')).toBeInTheDocument();
  });
});

describe('the activity summary', () => {
  it('a failed summary leaves "—", "no data" and a 0 % ring, and nothing else', async () => {
    show(fleetOf(record('Online')));
    await settle();
    expect(screen.getByTestId('activity-total')).toHaveTextContent('—');
    expect(screen.getByTestId('productive-share')).toHaveTextContent('0%');
    expect(screen.getByText('no data')).toBeInTheDocument();
    expect(screen.getByText('of — tracked')).toBeInTheDocument();
    expect(screen.queryByText(/Failed to load analytics/)).toBeNull();
  });

  it('a loaded summary fills the panels', async () => {
    show(fleetOf(record('Online')), { loadSummary: async () => week });
    await settle();
    expect(screen.getByTestId('activity-total')).toHaveTextContent('3h 7m');
    expect(screen.getByTestId('productive-share')).toHaveTextContent('64%');
    expect(screen.getByText('2h 0m')).toBeInTheDocument();
    expect(screen.getByText('of 3h 7m tracked')).toBeInTheDocument();
    expect(screen.getByRole('listitem', { name: 'Productive: 2.0h' })).toBeInTheDocument();
    expect(screen.getByRole('listitem', { name: 'Unprod.: 0.1h' })).toBeInTheDocument();
  });

  it('is requested once, and a summary arriving after the page closed is dropped', async () => {
    let signal: AbortSignal | undefined;
    const loader = vi.fn<SummaryLoader>((s) => {
      signal = s;
      return new Promise<ActivitySummary>(() => undefined);
    });
    const view = show(fleetOf(record('Online')), { loadSummary: loader });
    view.rerender(
      <DashboardView
        fleet={fleetOf(record('Error'))}
        search="x"
        account={ada}
        loadSummary={loader}
        openLiveView={() => undefined}
      />,
    );
    expect(loader).toHaveBeenCalledTimes(1);
    expect(signal?.aborted).toBe(false);
    view.unmount();
    expect(signal?.aborted).toBe(true);
  });
});

describe('needs attention', () => {
  it('lists six of eight error machines as buttons with the status label; pressing one opens its live view', async () => {
    const errors = Array.from({ length: 8 }, () => record('Error', { employeeName: '' }));
    const openLiveView = vi.fn<(machine: Workstation) => void>();
    show(fleetOf(record('Online'), ...errors), { openLiveView });
    await settle();
    const list = screen.getByRole('list', { name: 'Machines needing attention' });
    const rows = within(list).getAllByRole('listitem');
    expect(rows).toHaveLength(6);
    expect(rows[0]).toHaveTextContent(`${errors[0]?.name}UnassignedError`);
    const buttons = within(list).getAllByRole('button');
    expect(buttons).toHaveLength(6);
    fireEvent.click(buttons[2] as HTMLElement);
    expect(openLiveView.mock.calls.map(([m]) => m.id)).toEqual([errors[2]?.id]);
    expect(figure('Needs Attention').value).toBe('8');
    expect(document.querySelector('[data-pill="intelligence"]')).toHaveTextContent('8 VMs need review');
  });

  it('with a healthy fleet reads "All systems healthy — nothing needs review."', async () => {
    show(fleetOf(record('Online')));
    await settle();
    expect(screen.getByText('All systems healthy — nothing needs review.')).toBeInTheDocument();
    expect(document.querySelector('[data-pill="intelligence"]')).toHaveTextContent('All systems operational');
    expect(document.querySelector('[data-pill="dashboard-health"]')).toHaveTextContent('All systems healthy');
  });
});

describe('search over the cards', () => {
  const fleet = () =>
    fleetOf(
      record('Online', { employeeName: 'Ada Lovelace', name: 'ADA-LAPTOP' }),
      record('Offline', { employeeName: 'Grace Hopper', name: 'GH-DESK' }),
      record('Error', { employeeName: 'Alan Turing', name: 'BOMBE' }),
    );

  it('a search shows the matching cards and the result count', async () => {
    show(fleet(), { search: ' ada ' });
    await settle();
    expect(screen.getByRole('heading', { name: /Virtual Machines/ })).toHaveTextContent(
      'Virtual Machines — 1 result for "ada"',
    );
    const cards = within(screen.getByRole('list', { name: 'Machines' })).getAllByRole('listitem');
    expect(cards).toHaveLength(1);
    expect(cards[0]).toHaveAccessibleName('ADA-LAPTOP, Ada Lovelace');
  });

  it('a search that matches nothing shows "No VMs found" and keeps the figures over the whole fleet', async () => {
    const view = show(fleet(), { search: 'nobody' });
    await settle();
    expect(screen.getByText('No VMs found')).toBeInTheDocument();
    expect(screen.getByText('No results match "nobody"')).toBeInTheDocument();
    expect(screen.queryByRole('list', { name: 'Machines' })).toBeNull();
    expect(figure('Connected VMs').value).toBe('1 / 3');
    expect(figure('Needs Attention').value).toBe('1');
    expect(insights(view.container)[0]).toBe('1 of 3 VMs is currently connected and available.');
  });
});

describe('machine cards', () => {
  const card = (label: RegExp) =>
    within(screen.getByRole('list', { name: 'Machines' })).getByRole('listitem', { name: label });

  it.each([
    ['Connecting', 'Establishing secure connection…'],
    ['Reconnecting', 'Reconnecting…'],
    ['AgentStopped', 'Agent stopped'],
    ['UpdateRequired', 'Update required'],
    ['Error', 'Agent error'],
    ['Maintenance', 'Last seen: Never'],
  ])('a %s machine shows "%s" and no gauges', async (status, line) => {
    show(fleetOf(record(status, { name: 'THE-PC' })));
    await settle();
    const shown = card(/^THE-PC/);
    expect(shown).toHaveTextContent(line);
    expect(shown.querySelector('[data-gauge]')).toBeNull();
  });

  it.each([
    ['Online', 'View', true],
    ['Connecting', 'Connecting', false],
    ['Reconnecting', 'Reconnecting', false],
    ['AgentStopped', 'Agent Stopped', false],
    ['UpdateRequired', 'Update Required', false],
    ['Error', 'Error', false],
    ['Offline', 'Offline', false],
  ])(
    'a %s card\'s button reads "%s", enabled %s, and opens the live view only when enabled',
    async (status, label, enabled) => {
      const openLiveView = vi.fn<(machine: Workstation) => void>();
      const fleet = fleetOf(record(status, { name: 'THE-PC' }));
      show(fleet, { openLiveView });
      await settle();
      const button = within(card(/^THE-PC/)).getByRole('button', { name: `${label} THE-PC` }) as HTMLButtonElement;
      expect(button.disabled).toBe(!enabled);
      fireEvent.click(button);
      expect(openLiveView.mock.calls.map(([m]) => m.id)).toEqual(enabled ? [fleet.machines[0]?.id] : []);
    },
  );

  it('a connected machine shows its three gauges and the connection line', async () => {
    show(fleetOf(record('Online', { name: 'THE-PC', cpuPercent: 80.6, memoryPercent: 82 })));
    await settle();
    const shown = card(/^THE-PC/);
    const gauges = [...shown.querySelectorAll('[data-gauge]')].map((g) => [
      g.getAttribute('data-gauge'),
      g.textContent,
      g.getAttribute('title'),
    ]);
    expect(gauges).toEqual([
      ['CPU', 'CPU81%', null],
      ['RAM', 'RAM82%', null],
      ['NET', 'NET—', 'Not reported by the agent'],
    ]);
    // Memory 82 is above the cards' 80: red.
    expect((shown.querySelector('[data-gauge="RAM"] .vt-card-gauge__fill') as HTMLElement).style.background).toBe(
      'var(--red)',
    );
    expect(shown).toHaveTextContent('— Connection');
  });

  it.each([
    ['CaptureFailed', 'Capture failed', true],
    ['PausedLocked', 'Paused — screen locked', false],
    ['Starting', 'Starting…', false],
  ])('capture state %s reads "%s" with the agent\'s detail as tooltip', async (state, label, failed) => {
    show(fleetOf(record('Online', { name: 'THE-PC', captureState: state, captureDetail: 'GPU lost' })));
    await settle();
    const line = card(/^THE-PC/).querySelector('.vt-machine-card__capture') as HTMLElement;
    expect(line).toHaveTextContent(label);
    expect(line).toHaveAttribute('title', 'GPU lost');
    expect(line.classList.contains('vt-machine-card__capture--failed')).toBe(failed);
  });

  it('an unlabelled capture state shows nothing', async () => {
    show(fleetOf(record('Online', { name: 'THE-PC', captureState: 'Capturing' })));
    await settle();
    expect(card(/^THE-PC/).querySelector('.vt-machine-card__capture')).toBeNull();
  });
});
