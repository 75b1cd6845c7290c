import '@testing-library/jest-dom/vitest';
import { act, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, describe, expect, it } from 'vitest';
import { settle } from '../../core/testing/settle';
import { fakeShellServices, memoryAddressBar } from '../shell/fake-shell-services';
import { createNavigation } from '../shell/navigation';
import { ShellFrame } from '../shell/shell-frame';
import { mapWorkstation, type ServiceMachineRecord } from '../workstations/workstation';
import { CONSENT_SENTENCE, NO_VMS_REGISTERED, TICKETS_SENTENCE } from './fleet-insights';
import { INSIGHTS_FOOTER, InsightsPanel, NOTHING_TO_REPORT } from './insights-panel';
import { NOTHING_KNOWN_TO_REPORT } from '../workstations/fleet-state';

beforeEach(() => {
  window.matchMedia = ((query: string) => ({
    matches: false,
    media: query,
    addEventListener: () => undefined,
    removeEventListener: () => undefined,
  })) as unknown as typeof window.matchMedia;
});

let next = 0;
function record(status: string, name = `PC-${next + 1}`): ServiceMachineRecord {
  next++;
  return {
    id: `vm-${next}`,
    employeeName: `Person ${next}`,
    department: '',
    name,
    vmCode: '',
    tailscaleAddress: '',
    operatingSystem: '',
    agentVersion: '',
    status,
    enrollmentState: 'Enrolled',
  };
}

const tiles = () =>
  [...document.querySelectorAll('[data-tile]')].map((tile) => [
    tile.getAttribute('data-tile'),
    tile.querySelector('.vt-insights__tile-value')?.textContent,
    tile.getAttribute('data-colour'),
  ]);
const bubbles = () => [...document.querySelectorAll('.vt-insights__bubble')].map((b) => b.textContent);

describe('the Varnel AI panel', () => {
  it('with no machines: grey tiles but the blue total, the nothing-to-report line, then the insights', () => {
    render(<InsightsPanel machines={[]} fleet="current" onClose={() => undefined} />);
    expect(screen.getByRole('dialog', { name: 'Varnel AI' })).toHaveTextContent('Rule-based system insights');
    expect(screen.getByText('SYSTEM SNAPSHOT')).toBeInTheDocument();
    expect(tiles()).toEqual([
      ['Connected VMs', '0 / 0', 'gray3'],
      ['Offline', '0', 'gray3'],
      ['Need attention', '0', 'gray3'],
      ['Total enrolled', '0', 'blue'],
    ]);
    expect(bubbles()).toEqual([NOTHING_TO_REPORT, NO_VMS_REGISTERED, TICKETS_SENTENCE, CONSENT_SENTENCE]);
    expect(screen.getByText(INSIGHTS_FOOTER)).toBeInTheDocument();
  });

  it('tiles take their colours from the counts; bubbles are the fleet insights', () => {
    const machines = [
      record('Online', 'A'),
      record('Online', 'B'),
      record('Offline', 'C'),
      record('Error', 'D'),
      record('UpdateRequired', 'E'),
    ].map(mapWorkstation);
    render(<InsightsPanel machines={machines} fleet="current" onClose={() => undefined} />);
    expect(tiles()).toEqual([
      ['Connected VMs', '2 / 5', 'green'],
      ['Offline', '1', 'amber'],
      ['Need attention', '2', 'red'],
      ['Total enrolled', '5', 'blue'],
    ]);
    expect(bubbles()).toEqual([
      '2 of 5 VMs are currently connected and available.',
      '1 VM offline (C).',
      '1 VM reporting an agent error and needs review.',
      '1 VM needs an agent update.',
      TICKETS_SENTENCE,
      CONSENT_SENTENCE,
    ]);
    expect(screen.queryByText(NOTHING_TO_REPORT)).toBeNull();
  });

  it('with the machine list not loaded: dashes, and no insights drawn from an empty fleet', () => {
    render(<InsightsPanel machines={[]} fleet="unknown" onClose={() => undefined} />);
    expect(tiles()).toEqual([
      ['Connected VMs', '—', 'gray3'],
      ['Offline', '—', 'gray3'],
      ['Need attention', '—', 'gray3'],
      ['Total enrolled', '—', 'gray3'],
    ]);
    expect(bubbles()).toEqual([NOTHING_KNOWN_TO_REPORT]);
  });

  it('takes the focus when it opens', () => {
    render(<InsightsPanel machines={[]} fleet="current" onClose={() => undefined} />);
    expect(screen.getByRole('dialog', { name: 'Varnel AI' })).toHaveFocus();
  });
});

describe('the top bar opens and closes the panel on every page', () => {
  function mount(path: string) {
    const fleet = [record('Online', 'X1'), record('Offline', 'X2')];
    const fake = fakeShellServices({ loadFleet: async () => fleet });
    const navigation = createNavigation(memoryAddressBar(path).bar);
    render(
      <ShellFrame
        services={fake.services}
        navigation={navigation}
        account={{ displayName: 'Ada Lovelace', email: 'ada@varnel.example', role: 'SuperAdministrator' }}
        roleLabel={(role) => role}
        onSignOut={async () => undefined}
      />,
    );
    return { fake, fleet };
  }

  const button = () => screen.getByRole('button', { name: 'Varnel AI' });

  it.each([
    ['Escape', async (user: ReturnType<typeof userEvent.setup>) => user.keyboard('{Escape}')],
    [
      'the close button',
      async (user: ReturnType<typeof userEvent.setup>) =>
        user.click(screen.getByRole('button', { name: 'Close Varnel AI' })),
    ],
  ])(
    'on Settings: the button opens the panel with focus inside; %s closes it and the focus returns',
    async (_, close) => {
      const user = userEvent.setup();
      mount('/settings');
      await settle();
      expect(button()).toHaveAttribute('aria-expanded', 'false');
      await user.click(button());
      const panel = screen.getByRole('dialog', { name: 'Varnel AI' });
      expect(button()).toHaveAttribute('aria-expanded', 'true');
      expect(button()).toHaveAttribute('aria-controls', panel.id);
      expect(panel).toHaveFocus();
      expect(within(panel).getAllByText(/currently connected and available/)).toHaveLength(1);
      await close(user);
      expect(screen.queryByRole('dialog', { name: 'Varnel AI' })).toBeNull();
      expect(button()).toHaveAttribute('aria-expanded', 'false');
      expect(button()).toHaveFocus();
    },
  );

  it('pressing the button again closes the panel', async () => {
    const user = userEvent.setup();
    mount('/logs');
    await settle();
    await user.click(button());
    expect(screen.getByRole('dialog', { name: 'Varnel AI' })).toBeInTheDocument();
    await user.click(button());
    expect(screen.queryByRole('dialog', { name: 'Varnel AI' })).toBeNull();
  });

  it('follows status changes of the fleet while open', async () => {
    const user = userEvent.setup();
    const { fake, fleet } = mount('/logs');
    await settle();
    await user.click(button());
    expect(tiles()[0]).toEqual(['Connected VMs', '1 / 2', 'green']);
    act(() => fake.services.fleet.applyStatusEvent({ machineId: fleet[0]?.id as string, status: 'Error' }));
    expect(tiles()).toEqual([
      ['Connected VMs', '0 / 2', 'gray3'],
      ['Offline', '1', 'amber'],
      ['Need attention', '1', 'red'],
      ['Total enrolled', '2', 'blue'],
    ]);
  });
});
