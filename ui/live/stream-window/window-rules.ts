// What the live session window shows, decided from its state.
import type { AppliedQuality, ControllerState, MediaState, StreamTicket } from '../viewing/viewing-types';
import { FROZEN_FEED_TEXT } from '../viewing/viewing-types';

export const NO_VM_TEXT = 'No VM specified for this view.';
export const NOT_STREAMING_YET = 'Not streaming yet.';
export const QUALITY_FAILED = 'Failed to change quality.';
export const MICROPHONE_UNAVAILABLE = 'Microphone unavailable — allow access for this site, then try again.';
export const SESSION_STOPPED = 'Session stopped. You can close this tab now.';
export const ALL_DISPLAYS = 'All Displays';
export const UNKNOWN = '—';

/** Whole seconds as "mm:ss"; the minutes keep counting past 59. */
export function durationText(seconds: number): string {
  const whole = Number.isFinite(seconds) ? Math.max(0, Math.floor(seconds)) : 0;
  const minutes = Math.floor(whole / 60);
  const rest = whole % 60;
  return `${String(minutes).padStart(2, '0')}:${String(rest).padStart(2, '0')}`;
}

export interface DisplayEntry {
  id: string;
  displayIndex: number;
  friendlyName: string;
  width: number;
  height: number;
}

function count(value: unknown): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : 0;
}

/** The workstation's displays as the service lists them; entries without an id are skipped. */
export function readDisplays(value: unknown): DisplayEntry[] {
  if (!Array.isArray(value)) return [];
  const displays: DisplayEntry[] = [];
  for (const entry of value) {
    if (typeof entry !== 'object' || entry === null) continue;
    const record = entry as Record<string, unknown>;
    if (typeof record.id !== 'string' || record.id === '') continue;
    displays.push({
      id: record.id,
      displayIndex: count(record.displayIndex),
      friendlyName: typeof record.friendlyName === 'string' ? record.friendlyName : '',
      width: count(record.width),
      height: count(record.height),
    });
  }
  return displays;
}

export function displayMenuText(display: DisplayEntry): string {
  return `${display.friendlyName} (${display.width}×${display.height})`;
}

const SIZE = /^(\d+)\s*[x×]\s*(\d+)$/i;

/** The agent's capture size, else the chosen (or first) display's, else "—". */
export function sourceResolutionText(
  sourceResolution: string | null,
  displays: readonly DisplayEntry[],
  selectedDisplayId: string | null,
): string {
  const match = typeof sourceResolution === 'string' ? SIZE.exec(sourceResolution.trim()) : null;
  if (match) return `${Number(match[1])}×${Number(match[2])}`;
  const display =
    selectedDisplayId === null ? displays[0] : displays.find((candidate) => candidate.id === selectedDisplayId);
  if (display && display.width > 0 && display.height > 0) return `${display.width}×${display.height}`;
  return UNKNOWN;
}

export function qualityButtonText(label: string, applied: AppliedQuality | null): string {
  if (applied === null) return label;
  const size = applied.maxWidth === 0 ? 'source' : `${applied.maxWidth}x${applied.maxHeight}`;
  return `${label} ${size} @ ${applied.targetFps}fps`;
}

export function sessionBadges(ticket: Pick<StreamTicket, 'remoteControlPermitted' | 'audioPermitted'>): string[] {
  if (ticket.remoteControlPermitted) return ['LIVE', 'CONTROL AVAILABLE'];
  return ['LIVE', ticket.audioPermitted ? 'AUDIO + VIEW' : 'VIEW ONLY'];
}

export type PictureArea = 'requesting' | 'denied' | 'picture' | 'failed' | 'negotiating' | 'ended';

export const SESSION_ENDED_TITLE = 'Session ended';
export const SESSION_ENDED_DETAIL = 'The service ended this live view.';

/**
 * What the picture area shows. A session the service ended is said to have ended:
 * its media state is back to idle, which would otherwise read as still negotiating.
 */
export function pictureArea(controller: ControllerState, media: MediaState, endedByService = false): PictureArea {
  switch (controller) {
    case 'idle':
    case 'requesting':
      return 'requesting';
    case 'denied':
      return 'denied';
    case 'authorized':
      if (media === 'connected') return 'picture';
      if (endedByService) return 'ended';
      return media === 'failed' ? 'failed' : 'negotiating';
  }
}

export function controlHint(connected: boolean, channelOpen: boolean, active: boolean): string {
  if (!connected) return 'Waiting for the stream to connect';
  if (!channelOpen) {
    return 'The control channel has not opened for this session, so keyboard and mouse cannot reach this machine. Reconnect the stream; if it persists the agent did not accept the control channel.';
  }
  return active
    ? 'Release control — stop sending keyboard and mouse to this machine'
    : 'Take control — send keyboard and mouse to this machine';
}

export interface TalkLook {
  label: string;
  hint: string;
}

export function talkLook(opening: boolean, talking: boolean): TalkLook {
  if (opening) return { label: 'Opening mic…', hint: 'Opening your microphone…' };
  if (talking) return { label: 'Talking…', hint: 'Stop talking — releases your microphone' };
  return { label: 'Talk', hint: 'Talk — opens your microphone for as long as you are speaking to this machine' };
}

/** The strip over the picture: the capture state's own text wins over the frozen-feed warning. */
export function alertText(connected: boolean, captureText: string | null, stalled: boolean): string | null {
  if (!connected) return null;
  if (captureText !== null) return captureText;
  return stalled ? FROZEN_FEED_TEXT : null;
}
