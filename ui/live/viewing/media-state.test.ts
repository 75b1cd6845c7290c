import { describe, expect, it } from 'vitest';
import { nextMediaState, type MediaEvent } from './media-state';
import type { MediaState } from './viewing-types';

// Each row: where a live view is, and where every event takes it from there.
const TRANSITIONS: Record<MediaState, Record<MediaEvent, MediaState>> = {
  idle: {
    wanted: 'connecting',
    stream: 'idle',
    connectionLost: 'idle',
    reconnectFailed: 'failed',
    sessionEnded: 'idle',
    negotiationFailed: 'failed',
    tornDown: 'idle',
  },
  connecting: {
    wanted: 'connecting',
    stream: 'connected',
    connectionLost: 'failed',
    reconnectFailed: 'failed',
    sessionEnded: 'idle',
    negotiationFailed: 'failed',
    tornDown: 'idle',
  },
  connected: {
    wanted: 'connected',
    stream: 'connected',
    connectionLost: 'failed',
    reconnectFailed: 'failed',
    sessionEnded: 'idle',
    negotiationFailed: 'failed',
    tornDown: 'idle',
  },
  failed: {
    wanted: 'failed',
    stream: 'failed',
    connectionLost: 'failed',
    reconnectFailed: 'failed',
    sessionEnded: 'idle',
    negotiationFailed: 'failed',
    tornDown: 'idle',
  },
};

const cases = Object.entries(TRANSITIONS).flatMap(([from, row]) =>
  Object.entries(row).map(([event, to]) => [from as MediaState, event as MediaEvent, to] as const),
);

describe('media state of a live view', () => {
  it.each(cases)('from %s, %s leads to %s', (from, event, to) => {
    expect(nextMediaState(from, event)).toBe(to);
  });

  it('a connection lost before the first track ends the spinner as failed, and a retry starts from idle', () => {
    const path: MediaEvent[] = ['wanted', 'connectionLost', 'tornDown', 'wanted', 'stream'];
    const states = path.reduce<MediaState[]>((seen, event) => [...seen, nextMediaState(seen.at(-1)!, event)], ['idle']);
    expect(states).toEqual(['idle', 'connecting', 'failed', 'idle', 'connecting', 'connected']);
  });
});
