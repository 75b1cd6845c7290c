import '@testing-library/jest-dom/vitest';
import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it } from 'vitest';
import type { FleetSnapshot } from '../../console/workstations/fleet-store';
import { machineFixture } from '../../console/workstations/machine-fixture';
import type { Workstation } from '../../console/workstations/workstation';
import { FLEET_NOT_LOADED } from '../../console/workstations/fleet-state';
import { ScreenshotsView, SUBTITLE } from './screenshots-view';
import { useState } from 'react';

const FLEET = [
  machineFixture('a', { employeeName: 'Ada Lovelace', department: 'Research', name: 'WS-ADA' }),
  machineFixture('b', { employeeName: 'Brook Stone', department: 'Finance', name: 'WS-BRK' }),
];

function fleet(machines: readonly Workstation[], over: Partial<FleetSnapshot> = {}): FleetSnapshot {
  return { machines, loaded: true, loading: false, error: null, ...over };
}

/** Stands in for the workstation view: counts its own clicks, so a fresh one starts at 0. */
function Workstation({ employee }: { employee: Workstation }) {
  const [clicks, setClicks] = useState(0);
  return (
    <button type="button" onClick={() => setClicks((n) => n + 1)}>
      {`${employee.id} clicked ${clicks}`}
    </button>
  );
}

function show(snapshot: FleetSnapshot, search = '') {
  return render(
    <ScreenshotsView
      fleet={snapshot}
      search={search}
      savePanel={<aside aria-label="Save panel" />}
      workstation={(employee) => <Workstation employee={employee} />}
    />,
  );
}

const title = () => screen.getByRole('heading', { level: 2 });

describe('the Screenshots page', () => {
  it.each([
    ['', 'Screenshots'],
    ['ada', 'Screenshots — 1 result'],
    ['ws-', 'Screenshots — 2 results'],
    ['nobody', 'Screenshots — 0 results'],
  ])('with the search %j is titled %j', (search, expected) => {
    show(fleet(FLEET), search);
    expect(title()).toHaveTextContent(new RegExp(`^${expected}$`));
    expect(screen.getByText(SUBTITLE)).toBeInTheDocument();
  });

  it('shows the save panel above the columns', () => {
    show(fleet(FLEET));
    expect(screen.getByRole('complementary', { name: 'Save panel' })).toBeInTheDocument();
  });

  it('says that nobody is enrolled once the fleet came back empty, and waits while it loads', () => {
    const view = show(fleet([], { loaded: false, loading: true }));
    expect(screen.getByRole('status')).toHaveTextContent('Loading…');
    view.rerender(<ScreenshotsView fleet={fleet([])} search="" savePanel={null} workstation={() => null} />);
    expect(screen.getByText('No employees enrolled yet')).toBeInTheDocument();
    expect(screen.getByText('Screenshots appear here once an enrolled machine captures them.')).toBeInTheDocument();
    expect(screen.queryByRole('heading', { name: /^EMPLOYEES/ })).toBeNull();
  });

  it('does not call an estate whose list never loaded empty', () => {
    show(fleet([], { loaded: false, error: { message: 'Down.', code: null } }));
    expect(screen.getByText(FLEET_NOT_LOADED)).toBeInTheDocument();
    expect(screen.queryByText('No employees enrolled yet')).toBeNull();
  });

  it('asks to select an employee when the search lists nobody', () => {
    show(fleet(FLEET), 'zebra');
    expect(screen.getByText('No employees match the search')).toBeInTheDocument();
    expect(screen.getByText('Select an employee to view screenshots.')).toBeInTheDocument();
  });

  it('heads the right column with the chosen employee and starts a fresh view for another', async () => {
    show(fleet(FLEET));
    const right = () => screen.getByRole('region', { name: 'Employee screenshots' });
    expect(within(right()).getByRole('heading', { name: 'Ada Lovelace' })).toBeInTheDocument();
    await userEvent.click(within(right()).getByRole('button', { name: 'a clicked 0' }));
    expect(within(right()).getByRole('button', { name: 'a clicked 1' })).toBeInTheDocument();

    await userEvent.click(screen.getByRole('button', { name: /Brook Stone/ }));
    expect(within(right()).getByRole('heading', { name: 'Brook Stone' })).toBeInTheDocument();
    expect(right().querySelector('.vt-employee-heading__machine')).toHaveTextContent(/^WS-BRK · Finance$/);
    expect(within(right()).getByRole('button', { name: 'b clicked 0' })).toBeInTheDocument();

    await userEvent.click(screen.getByRole('button', { name: /Ada Lovelace/ }));
    expect(within(right()).getByRole('button', { name: 'a clicked 0' })).toBeInTheDocument();
  });
});
