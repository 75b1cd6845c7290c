// What the live window's view tests share: fake playback, settling promises
// and timers inside React's act, and a window that is already watching.
import { act, cleanup, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, vi } from 'vitest';
import type { StreamTicket } from '../viewing/viewing-types';
import {
  fakeLiveView,
  fakeStreamServices,
  mediaStream,
  ticketOf,
  type FakeWindowOptions,
} from './fake-stream-services';
import { StreamWindow } from './stream-window';

/** Fake timers and a video element whose playback the test decides; registered for every test of the file. */
export function withFakePlayback() {
  const play = vi.fn<() => Promise<void>>();
  beforeEach(() => {
    vi.useFakeTimers();
    play.mockReset();
    play.mockResolvedValue(undefined);
    Object.defineProperty(HTMLMediaElement.prototype, 'play', { configurable: true, value: play });
  });
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
  });
  return play;
}

export async function flush() {
  await act(async () => {
    for (let i = 0; i < 10; i++) await Promise.resolve();
  });
}

export async function advance(ms: number, fake?: ReturnType<typeof fakeStreamServices>) {
  await act(async () => {
    fake?.advanceClock(ms);
    vi.advanceTimersByTime(ms);
    for (let i = 0; i < 10; i++) await Promise.resolve();
  });
}

export function open(options: FakeWindowOptions = {}) {
  const fake = fakeStreamServices(options);
  const view = render(<StreamWindow services={fake.services} />);
  return { ...fake, view };
}

/** Opens the window, grants a ticket and settles the negotiation with a live view. */
export async function watching(
  ticket: Partial<StreamTicket> = {},
  live: Parameters<typeof fakeLiveView>[0] = {},
  options: FakeWindowOptions = {},
) {
  const fake = open(options);
  await flush();
  act(() => fake.session.grant(ticketOf(ticket)));
  const view = fakeLiveView(live);
  await act(async () => fake.negotiations[0]?.resolve(view.handle));
  await flush();
  const stream = mediaStream();
  act(() => fake.negotiations[0]?.handlers.onStream(stream));
  await flush();
  return { ...fake, live: view, stream };
}

export const button = (name: string) => screen.getByRole('button', { name });
