// The stores every page of the signed-in console shares. The signed-in frame
// provides them; a page reads them with useConsole().
import { createContext, useContext } from 'react';
import type { BreakSummaryEntry } from '../live-status/api';
import type { OwnAccount } from '../../core/own-account';
import type { MediaArchiver } from '../../media/archiver/media-archiver';
import type { SavePanelHost } from '../../media/save-panel/save-panel';
import type { FleetSnapshot } from '../workstations/fleet-store';
import type { Workstation } from '../workstations/workstation';

export interface ConsoleStores {
  /** The fleet's records with the list's loading and error state. */
  fleet: FleetSnapshot;
  /** Reloads the fleet list (after a page changed a machine). */
  refreshMachines(): Promise<void>;
  /** Machine ids under tamper lockout and in maintenance mode. */
  tamperLockoutIds: ReadonlySet<string>;
  maintenanceIds: ReadonlySet<string>;
  /** Asks for the watch lists now, after a page changed what they show (maintenance mode). */
  refreshWatchLists(): void;
  /** Today's break state per machine id. */
  breaks: ReadonlyMap<string, BreakSummaryEntry>;
  /** The signed-in administrator, or none while it loads. */
  account: OwnAccount | null;
  /** The role in the access token, or none. */
  role: string | null;
  /** The media archiver and the desktop host's part of it (absent in a plain browser). */
  archiver: MediaArchiver;
  archiveHost: SavePanelHost;
  /** Opens the machine's live session window. */
  openLiveView(machine: Workstation): void;
}

const ConsoleContext = createContext<ConsoleStores | null>(null);

export const ConsoleStoresProvider = ConsoleContext.Provider;

export function useConsole(): ConsoleStores {
  const stores = useContext(ConsoleContext);
  if (stores === null) throw new Error('useConsole() is for pages inside the signed-in console.');
  return stores;
}
