import { describe, expect, it } from 'vitest';
import type { AppliedQuality, ControllerState, MediaState } from '../viewing/viewing-types';
import {
  alertText,
  controlHint,
  displayMenuText,
  durationText,
  pictureArea,
  qualityButtonText,
  readDisplays,
  sessionBadges,
  sourceResolutionText,
  talkLook,
  type DisplayEntry,
  type PictureArea,
} from './window-rules';

describe('session duration text', () => {
  it.each([
    [0, '00:00'],
    [59, '00:59'],
    [60, '01:00'],
    [3599, '59:59'],
    [3600, '60:00'],
    [3725, '62:05'],
    [6000.9, '100:00'],
    [-5, '00:00'],
    [Number.NaN, '00:00'],
  ])('%s s reads %s', (seconds, text) => {
    expect(durationText(seconds)).toBe(text);
  });
});

const DISPLAYS: DisplayEntry[] = [
  { id: 'd1', displayIndex: 0, friendlyName: 'Main', width: 2560, height: 1440 },
  { id: 'd2', displayIndex: 1, friendlyName: 'Side', width: 1280, height: 1024 },
  { id: 'd3', displayIndex: 2, friendlyName: 'Blank', width: 0, height: 768 },
];

describe('source resolution text', () => {
  it.each<[string | null, readonly DisplayEntry[], string | null, string]>([
    ['1920x1080', DISPLAYS, null, '1920×1080'],
    ['1920 x 1080', DISPLAYS, null, '1920×1080'],
    ['  1920 X 1080  ', DISPLAYS, 'd2', '1920×1080'],
    ['1920×1080', [], null, '1920×1080'],
    ['1920 × 1080', [], null, '1920×1080'],
    ['1920x', DISPLAYS, null, '2560×1440'],
    ['1920.5x1080', DISPLAYS, 'd2', '1280×1024'],
    ['wide', DISPLAYS, 'd2', '1280×1024'],
    [null, DISPLAYS, null, '2560×1440'],
    [null, DISPLAYS, 'd3', '—'],
    [null, DISPLAYS, 'gone', '—'],
    [null, [], null, '—'],
    ['unreadable', [], null, '—'],
  ])('%j with selected %j reads %s', (source, displays, selected, text) => {
    expect(sourceResolutionText(source, displays, selected)).toBe(text);
  });
});

describe('displays from the workstation record', () => {
  it('keeps entries with an id, reading missing sizes as 0', () => {
    expect(
      readDisplays([
        { id: 'a', displayIndex: 1, friendlyName: 'Left', width: 1920, height: 1080 },
        { id: '', friendlyName: 'No id' },
        null,
        'text',
        { id: 'b', friendlyName: 'Right' },
      ]),
    ).toEqual([
      { id: 'a', displayIndex: 1, friendlyName: 'Left', width: 1920, height: 1080 },
      { id: 'b', displayIndex: 0, friendlyName: 'Right', width: 0, height: 0 },
    ]);
    expect(readDisplays(null)).toEqual([]);
  });

  it('a menu entry reads "{name} ({w}×{h})"', () => {
    expect(displayMenuText(DISPLAYS[1] as DisplayEntry)).toBe('Side (1280×1024)');
  });
});

describe('quality button text', () => {
  const applied = (maxWidth: number, maxHeight: number, targetFps: number): AppliedQuality => ({
    profile: 'High',
    maxWidth,
    maxHeight,
    targetFps,
  });
  it.each<[string, AppliedQuality | null, string]>([
    ['Balanced', null, 'Balanced'],
    ['High', applied(1920, 1080, 30), 'High 1920x1080 @ 30fps'],
    ['Native', applied(0, 0, 60), 'Native source @ 60fps'],
    ['Low', applied(0, 720, 15), 'Low source @ 15fps'],
  ])('%s with %j reads "%s"', (label, quality, text) => {
    expect(qualityButtonText(label, quality)).toBe(text);
  });
});

describe('badges by the ticket flags', () => {
  it.each([
    [true, true, ['LIVE', 'CONTROL AVAILABLE']],
    [true, false, ['LIVE', 'CONTROL AVAILABLE']],
    [false, true, ['LIVE', 'AUDIO + VIEW']],
    [false, false, ['LIVE', 'VIEW ONLY']],
  ])('control %s, audio %s: %j', (remoteControlPermitted, audioPermitted, badges) => {
    expect(sessionBadges({ remoteControlPermitted, audioPermitted })).toEqual(badges);
  });
});

describe('picture area by controller and media state', () => {
  const MEDIA: MediaState[] = ['idle', 'connecting', 'connected', 'failed'];
  const expected: Record<ControllerState, Record<MediaState, PictureArea>> = {
    idle: { idle: 'requesting', connecting: 'requesting', connected: 'requesting', failed: 'requesting' },
    requesting: { idle: 'requesting', connecting: 'requesting', connected: 'requesting', failed: 'requesting' },
    denied: { idle: 'denied', connecting: 'denied', connected: 'denied', failed: 'denied' },
    authorized: { idle: 'negotiating', connecting: 'negotiating', connected: 'picture', failed: 'failed' },
  };
  const rows = (Object.keys(expected) as ControllerState[]).flatMap((controller) =>
    MEDIA.map((media) => [controller, media, expected[controller][media]] as const),
  );
  it.each(rows)('%s / %s shows %s', (controller, media, area) => {
    expect(pictureArea(controller, media)).toBe(area);
  });

  // After the service ended the session the media state is idle again; the area says it ended.
  it.each([
    ['authorized', 'idle', 'ended'],
    ['authorized', 'failed', 'ended'],
    ['authorized', 'connected', 'picture'],
    ['requesting', 'idle', 'requesting'],
    ['denied', 'idle', 'denied'],
  ] as const)('ended by the service: %s / %s shows %s', (controller, media, area) => {
    expect(pictureArea(controller, media, true)).toBe(area);
  });
});

describe('control and talk hints', () => {
  it.each([
    [false, true, false, 'Waiting for the stream to connect'],
    [false, false, false, 'Waiting for the stream to connect'],
    [
      true,
      false,
      false,
      'The control channel has not opened for this session, so keyboard and mouse cannot reach this machine. Reconnect the stream; if it persists the agent did not accept the control channel.',
    ],
    [true, true, false, 'Take control — send keyboard and mouse to this machine'],
    [true, true, true, 'Release control — stop sending keyboard and mouse to this machine'],
  ])('connected %s, channel open %s, active %s', (connected, open, active, hint) => {
    expect(controlHint(connected, open, active)).toBe(hint);
  });

  it.each([
    [false, false, 'Talk', 'Talk — opens your microphone for as long as you are speaking to this machine'],
    [true, false, 'Opening mic…', 'Opening your microphone…'],
    [false, true, 'Talking…', 'Stop talking — releases your microphone'],
  ])('opening %s, talking %s: "%s"', (opening, talking, label, hint) => {
    expect(talkLook(opening, talking)).toEqual({ label, hint });
  });
});

describe('alert strip', () => {
  it.each([
    [true, 'Paused — screen locked', true, 'Paused — screen locked'],
    [true, null, true, 'No new frames — feed may be frozen'],
    [true, null, false, null],
    [false, 'Paused — screen locked', true, null],
  ])('connected %s, capture %j, stalled %s: %j', (connected, capture, stalled, text) => {
    expect(alertText(connected, capture, stalled)).toBe(text);
  });
});
