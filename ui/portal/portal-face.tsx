// The employee portal as the window's root, loaded only for an employee address.
import { createRoot } from 'react-dom/client';
import { employeeSession } from './employee-session/employee-session';
import { EmployeePortal } from './employee-portal';
import type { Workspace } from './workspace-slot';

export function renderEmployeePortal(rootElement: HTMLElement, workspace?: Workspace): void {
  createRoot(rootElement).render(
    <EmployeePortal
      session={employeeSession}
      address={window.location.href}
      navigate={(address) => window.location.assign(address)}
      workspace={workspace}
    />,
  );
}
