// What the live session window needs from outside: the viewing session, the
// negotiation, the statistics, the workstation list and the window's platform.
// The entry passes the real ones; tests pass their own.
import type { ServiceMachineRecord } from '../../console/workstations/workstation';
import type { MediaEvent } from '../viewing/media-state';
import type { StatisticsRules } from '../viewing/use-stream-statistics';
import type {
  AppliedQuality,
  MediaState,
  OpenLiveView,
  QualityMode,
  ViewingSessionController,
} from '../viewing/viewing-types';
import type { TabChannel } from './stream-tabs';

/** The statistics rules are injected so view tests can feed their own reports. */
export interface StreamWindowServices extends StatisticsRules {
  /** The page's address when the window opened. */
  address: string;
  /** Where the web console is served: a view this window cannot show opens there in a browser. */
  webConsoleOrigin: string;
  createController(vmId: string | null): ViewingSessionController;
  openLiveView: OpenLiveView;
  changeQuality(sessionId: string, mode: QualityMode): Promise<AppliedQuality>;
  nextMediaState(state: MediaState, event: MediaEvent): MediaState;
  /** Every workstation record, all pages. */
  loadWorkstations(): Promise<readonly ServiceMachineRecord[]>;
  /** The desktop host, where the window does not play live video. */
  isInsideHost(): boolean;
  hasWebRtc(): boolean;
  setTitle(title: string): void;
  navigate(address: string): void;
  closeWindow(): void;
  openWindow(address: string, target: string, features: string): void;
  /** The broadcast channel between the application's windows, when the platform has one. */
  tabChannel(name: string): TabChannel | null;
  fullScreen: {
    isActive(): boolean;
    enter(): Promise<void>;
    exit(): Promise<void>;
    onChange(listener: () => void): () => void;
  };
  now(): number;
  random(): number;
}
