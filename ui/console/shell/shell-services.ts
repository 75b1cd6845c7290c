// What the frame needs while signed in; the entry passes the real stores and
// tests pass small fakes.
import type { ConsoleHub } from '../live-status/console-hub';
import type { MediaArchiver } from '../../media/archiver/media-archiver';
import type { SavePanelHost } from '../../media/save-panel/save-panel';
import type { FleetStore } from '../workstations/fleet-store';
import type { Workstation } from '../workstations/workstation';
import type { WatchLists } from './watch-lists';

export interface RoleSource {
  subscribe(listener: () => void): () => void;
  /** The role in the access token, or none. */
  getSnapshot(): string | null;
}

export type ShellHub = Pick<ConsoleHub, 'link' | 'breaks' | 'signIn' | 'signOut' | 'reconnect'>;

export interface ShellServices {
  fleet: FleetStore;
  watch: WatchLists;
  hub: ShellHub;
  role: RoleSource;
  /** The media archiver and the desktop host's part of it, for the media pages. */
  media: { archiver: MediaArchiver; host: SavePanelHost };
  /** Opens a machine's live session window. */
  openLiveView(machine: Workstation): void;
}
