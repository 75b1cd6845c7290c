// Names that come from the service, drawn inside running text across the
// console: each stays isolated from its neighbours, so a direction override in
// one name cannot reorder the words or names after it.
import { fireEvent, render, screen } from '@testing-library/react';
import '@testing-library/jest-dom/vitest';
import { describe, expect, it } from 'vitest';
import { createApiClient } from '../core/api-client';
import { isolateName } from '../core/format/names-in-text';
import { json, routedFetch } from '../core/testing/fake-fetch';
import { InsightList } from './dashboard/dashboard-view';
import { MachineCard } from './dashboard/machine-card';
import { countFleet, fleetInsights } from './insights/fleet-insights';
import { RegistrationDialog } from './registration/registration-dialog';
import { ProfileMenu } from './shell/profile-menu';
import { machineFixture } from './workstations/machine-fixture';

const RLO = '\u202E';
const HEBREW = 'אבי כהן';

const machine = machineFixture;

const isolated = (element: Element | null) =>
  [...(element?.querySelectorAll('bdi') ?? [])].map((bdi) => bdi.textContent);

function registered(name: string): Promise<Element> {
  const fake = routedFetch({ 'POST /api/vms': () => json(201, { id: 'new' }) });
  render(
    <RegistrationDialog
      client={createApiClient({ origin: 'http://service', fetch: fake.fetch })}
      onClose={() => undefined}
      onRegistered={() => undefined}
    />,
  );
  const type = (label: string, value: string) =>
    fireEvent.change(screen.getByLabelText(new RegExp(`^${label}`)), { target: { value } });
  type('FULL NAME', 'Ada Lovelace');
  type('WORK EMAIL', 'ada@example.com');
  fireEvent.click(screen.getByRole('button', { name: 'Continue →' }));
  type('VM NAME', name);
  type('TAILSCALE IP', '100.64.3.4');
  fireEvent.click(screen.getByRole('button', { name: 'Continue →' }));
  fireEvent.click(screen.getByRole('button', { name: 'Add VM' }));
  return screen.findByText(/has been registered/);
}

describe('names inside running text', () => {
  it.each<[string, () => Element | null | Promise<Element | null>, string[]]>([
    [
      "a machine card's name: machine, then employee",
      () => {
        const { container } = render(
          <ul>
            <MachineCard
              machine={machine('a', { name: `${RLO}PC-1`, employeeName: HEBREW })}
              position={1}
              setSize={1}
              enterDelay={null}
              onView={() => undefined}
            />
          </ul>,
        );
        const card = container.querySelector('li');
        return document.getElementById(card?.getAttribute('aria-labelledby') ?? '');
      },
      [`${RLO}PC-1`, HEBREW],
    ],
    [
      'the insight that names the machines offline',
      () => {
        const fleet = [
          machine('a', { name: `${RLO}PC-1`, status: 'Offline' }),
          machine('b', { name: 'PC-2', status: 'Offline' }),
        ];
        const { container } = render(<InsightList insights={fleetInsights(countFleet(fleet))} className="insights" />);
        return [...container.querySelectorAll('li')].find((li) => li.textContent?.includes('offline')) ?? null;
      },
      [`${RLO}PC-1`, 'PC-2'],
    ],
    ['the registration that names the new machine', () => registered(`${RLO}PC-9`), [`${RLO}PC-9`]],
  ])('%s', async (_name, draw, names) => {
    const element = await draw();
    expect(isolated(element)).toEqual(names);
  });

  it('the machine card is still named by its machine and employee', () => {
    render(
      <ul>
        <MachineCard
          machine={machine('a', { name: 'PC-1', employeeName: 'Ada' })}
          position={1}
          setSize={1}
          enterDelay={null}
          onView={() => undefined}
        />
      </ul>,
    );
    expect(screen.getByRole('listitem')).toHaveAccessibleName('PC-1, Ada');
  });

  it('the profile button speaks the administrator name isolated from the role after it', () => {
    render(
      <ProfileMenu
        account={{ displayName: `${RLO}${HEBREW}`, email: 'a@example.com', role: 'Administrator' }}
        roleLabel={() => 'Administrator'}
        collapsed
        onSignOut={() => Promise.resolve()}
      />,
    );
    const button = screen.getByRole('button', { name: `${RLO}${HEBREW}, Administrator` });
    const label = document.getElementById(button.getAttribute('aria-labelledby') ?? '');
    expect(isolated(label)).toEqual([`${RLO}${HEBREW}`]);
    expect(button.getAttribute('title')).toBe(isolateName(`${RLO}${HEBREW}`));
  });
});
