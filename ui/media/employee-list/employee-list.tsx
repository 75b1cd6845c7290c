// The employee column of the media pages: who can be chosen for the top bar's
// search, and the heading of the chosen one above the page's own content.
import { useId, useMemo, useState } from 'react';
import { formatCount } from '../../core/format/numbers';
import { Avatar } from '../../core/views/avatar';
import { Name } from '../../core/views/name';
import { StatusPill } from '../../console/workstations/status-pill';
import type { Workstation } from '../../console/workstations/workstation';
import { listedEmployees, shownEmployee } from './employee-search';
import './employee-list.css';

export const NO_MATCHES = 'No employees match the search';

export interface EmployeeChoice {
  /** The employees the search lets through, in the fleet's order. */
  listed: readonly Workstation[];
  /** The one whose media the page shows, or none when nobody is listed. */
  shown: Workstation | null;
  choose(id: string): void;
}

/** The listed employees and the one shown, following the search and the last click. */
export function useEmployeeChoice(machines: readonly Workstation[], search: string): EmployeeChoice {
  const [clicked, setClicked] = useState<string | null>(null);
  const listed = useMemo(() => listedEmployees(machines, search), [machines, search]);
  return { listed, shown: shownEmployee(listed, clicked), choose: setClicked };
}

/** "{machine} · {department}", without the separator when there is no department. */
export function MachineLine({ employee }: { employee: Workstation }) {
  return (
    <>
      <Name>{employee.vm}</Name>
      {employee.dept.trim() !== '' && (
        <>
          {' · '}
          <Name>{employee.dept}</Name>
        </>
      )}
    </>
  );
}

interface ListProps {
  employees: readonly Workstation[];
  /** The employee shown beside the list. */
  shownId: string | null;
  onChoose(id: string): void;
}

export function EmployeeList({ employees, shownId, onChoose }: ListProps) {
  const titleId = useId();
  return (
    <section className="vt-employee-list" aria-labelledby={titleId}>
      <h3 id={titleId} className="vt-employee-list__title">
        EMPLOYEES <span className="vt-employee-list__count">{formatCount(employees.length)}</span>
      </h3>
      {employees.length === 0 ? (
        <p className="vt-employee-list__empty">{NO_MATCHES}</p>
      ) : (
        <ul className="vt-employee-list__items">
          {employees.map((employee) => (
            <li key={employee.id}>
              <button
                type="button"
                className="vt-employee-list__item"
                aria-current={employee.id === shownId ? 'true' : undefined}
                onClick={() => onChoose(employee.id)}
              >
                <Avatar name={employee.employee} size={34} />
                <span className="vt-employee-list__who">
                  <span className="vt-employee-list__name">{employee.employee}</span>
                  <span className="vt-employee-list__machine">
                    <MachineLine employee={employee} />
                  </span>
                </span>
                <StatusPill status={employee.status} className="vt-employee-list__status" />
              </button>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}

/** The shown employee above the page's content. */
export function EmployeeHeading({ employee }: { employee: Workstation }) {
  return (
    <div className="vt-employee-heading">
      <Avatar name={employee.employee} size={40} />
      <div>
        <h3 className="vt-employee-heading__name">{employee.employee}</h3>
        <p className="vt-employee-heading__machine">
          <MachineLine employee={employee} />
        </p>
      </div>
    </div>
  );
}
