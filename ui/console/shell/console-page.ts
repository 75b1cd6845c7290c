// What the shell hands to the page it shows. Pages register their view in
// page-views.ts; a page without a view shows only its heading.
import type { ComponentType } from 'react';
import type { BreakSummaryEntry } from '../live-status/api';
import type { PageId } from '../../core/permissions';
import type { OwnAccount } from '../app/console-services';
import type { FleetSnapshot } from '../workstations/fleet-store';

export interface ConsolePageProps {
  /** The fleet's records with the list's loading and error state. */
  fleet: FleetSnapshot;
  /** The top bar's search text, as typed. */
  search: string;
  /** Reloads the fleet list (after a page changed a machine). */
  refreshMachines(): Promise<void>;
  /** Machine ids under tamper lockout and in maintenance mode. */
  tamperLockoutIds: ReadonlySet<string>;
  maintenanceIds: ReadonlySet<string>;
  /** Today's break state per machine id. */
  breaks: ReadonlyMap<string, BreakSummaryEntry>;
  /** The signed-in administrator, or none while it loads. */
  account: OwnAccount | null;
  /** The role in the access token, or none. */
  role: string | null;
  /** Switches the console to another page. */
  choosePage(page: PageId): void;
}

export type ConsolePageView = ComponentType<ConsolePageProps>;
