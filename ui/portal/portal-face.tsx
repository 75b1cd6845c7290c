// The employee portal as the window's root, loaded only for an employee address.
import { lazy } from 'react';
import { createRoot } from 'react-dom/client';
import { employeeSession } from './employee-session/employee-session';
import { EmployeePortal } from './employee-portal';

// The workspace's code is fetched once someone is signed in, not for the sign-in screen.
const EmployeeWorkspace = lazy(() =>
  import('./workspace/employee-workspace').then(({ EmployeeWorkspace }) => ({ default: EmployeeWorkspace })),
);

export function renderEmployeePortal(rootElement: HTMLElement): void {
  createRoot(rootElement).render(
    <EmployeePortal
      session={employeeSession}
      address={window.location.href}
      navigate={(address) => window.location.assign(address)}
      workspace={EmployeeWorkspace}
    />,
  );
}
