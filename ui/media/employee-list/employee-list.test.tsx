import '@testing-library/jest-dom/vitest';
import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it } from 'vitest';
import { machineFixture } from '../../console/workstations/machine-fixture';
import type { Workstation } from '../../console/workstations/workstation';
import { EmployeeHeading, EmployeeList, NO_MATCHES, useEmployeeChoice } from './employee-list';

const FLEET = [
  machineFixture('a', { employeeName: 'Ada Lovelace', department: 'Research', name: 'WS-ADA' }),
  machineFixture('b', { employeeName: 'Brook Stone', department: 'Finance', name: 'WS-BRK', status: 'Error' }),
  machineFixture('c', { employeeName: 'Cai Wen', department: 'Research', name: 'LAPTOP-07', status: 'AgentStopped' }),
];

/** The list as a media page uses it, with the shown employee's heading beside it. */
function Column({ machines, search }: { machines: readonly Workstation[]; search: string }) {
  const { listed, shown, choose } = useEmployeeChoice(machines, search);
  return (
    <>
      <EmployeeList employees={listed} shownId={shown?.id ?? null} onChoose={choose} />
      <aside aria-label="Shown">{shown ? <EmployeeHeading employee={shown} /> : 'nobody'}</aside>
    </>
  );
}

const items = () => within(screen.getByRole('list')).getAllByRole('button');
const current = () => screen.getAllByRole('button').filter((b) => b.getAttribute('aria-current') === 'true');
const shownName = () =>
  within(screen.getByRole('complementary', { name: 'Shown' })).queryByRole('heading')?.textContent;

describe('the employee list', () => {
  it('lists each employee with the machine, department and status, under a count', () => {
    render(<Column machines={FLEET} search="" />);
    expect(screen.getByRole('heading', { name: /EMPLOYEES/ })).toHaveTextContent('EMPLOYEES 3');
    expect(items().map((item) => item.textContent)).toEqual([
      'ALAda LovelaceWS-ADA · ResearchConnected',
      'BSBrook StoneWS-BRK · FinanceError',
      'CWCai WenLAPTOP-07 · ResearchAgent Stopped',
    ]);
  });

  it('isolates the names from the service inside the machine line', () => {
    render(<Column machines={FLEET} search="" />);
    const line = items()[0]?.querySelector('.vt-employee-list__machine');
    expect([...(line?.querySelectorAll('bdi') ?? [])].map((b) => b.textContent)).toEqual(['WS-ADA', 'Research']);
  });

  it('leaves out the separator for a machine without a department', () => {
    render(<Column machines={[machineFixture('d', { employeeName: 'Dee', name: 'WS-D' })]} search="" />);
    expect(items()[0]).toHaveTextContent(/^DDeeWS-DConnected$/);
  });

  it.each([
    ['a search nobody matches', FLEET, 'zebra'],
    ['an empty fleet', [], ''],
  ])('says that nobody matches for %s', (_name, machines, search) => {
    render(<Column machines={machines} search={search} />);
    expect(screen.getByText(NO_MATCHES)).toBeInTheDocument();
    expect(screen.getByRole('heading', { name: /EMPLOYEES/ })).toHaveTextContent('EMPLOYEES 0');
    expect(screen.queryByRole('list')).toBeNull();
    expect(screen.getByRole('complementary', { name: 'Shown' })).toHaveTextContent('nobody');
  });

  it('shows the first listed employee until another is clicked', async () => {
    render(<Column machines={FLEET} search="" />);
    expect(current().map((b) => b.textContent)).toEqual([items()[0]?.textContent]);
    expect(shownName()).toBe('Ada Lovelace');
    await userEvent.click(items()[2] as HTMLElement);
    expect(current()).toEqual([items()[2]]);
    expect(shownName()).toBe('Cai Wen');
  });

  it('falls back to the first listed while the clicked one is filtered out, and returns to it', async () => {
    const view = render(<Column machines={FLEET} search="" />);
    await userEvent.click(items()[2] as HTMLElement);
    view.rerender(<Column machines={FLEET} search="ws-" />);
    expect(items()).toHaveLength(2);
    expect(shownName()).toBe('Ada Lovelace');
    view.rerender(<Column machines={FLEET} search="research" />);
    expect(shownName()).toBe('Cai Wen');
  });

  it('heads the shown employee with the avatar, name and machine line', () => {
    render(<EmployeeHeading employee={FLEET[1] as Workstation} />);
    expect(screen.getByRole('img', { name: 'Brook Stone' })).toBeInTheDocument();
    expect(screen.getByRole('heading', { name: 'Brook Stone' })).toBeInTheDocument();
    expect(screen.getByText('WS-BRK', { exact: false }).closest('p')).toHaveTextContent('WS-BRK · Finance');
  });
});
