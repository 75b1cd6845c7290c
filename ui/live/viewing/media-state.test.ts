import { describe, expect, it } from 'vitest';
import { nextMediaState, type MediaEvent } from './media-state';
import type { MediaState } from './viewing-types';

// Events that depend on where a live view is: from each state, where they lead.
const BY_STATE: Record<MediaState, Record<'wanted' | 'stream' | 'connectionLost', MediaState>> = {
  idle: { wanted: 'connecting', stream: 'idle', connectionLost: 'idle' },
  connecting: { wanted: 'connecting', stream: 'connected', connectionLost: 'failed' },
  connected: { wanted: 'connected', stream: 'connected', connectionLost: 'failed' },
  failed: { wanted: 'failed', stream: 'failed', connectionLost: 'failed' },
};

// Events that lead to the same state from anywhere.
const FROM_ANY: Record<Exclude<MediaEvent, 'wanted' | 'stream' | 'connectionLost'>, MediaState> = {
  reconnectFailed: 'failed',
  sessionEnded: 'idle',
  negotiationFailed: 'failed',
  tornDown: 'idle',
};

const TRANSITIONS = Object.fromEntries(
  Object.entries(BY_STATE).map(([from, row]) => [from, { ...row, ...FROM_ANY }]),
) as Record<MediaState, Record<MediaEvent, MediaState>>;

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
