import { describe, expect, it, vi } from 'vitest';
import { settle } from '../../core/testing/settle';
import type { MediaState } from '../viewing/viewing-types';
import { fakeHandle, fakeStream, fakeTileServices, tileTicket } from './fake-tile-services';
import { startTileLiveView } from './tile-live-view';

function start() {
  const fake = fakeTileServices();
  const media: MediaState[] = [];
  const events = {
    onMedia: (state: MediaState) => media.push(state),
    onApplied: vi.fn(),
    onHandle: vi.fn(),
    onStream: vi.fn(),
    onSessionEnded: vi.fn(),
  };
  const view = startTileLiveView('vm-1', fake.services, events);
  return { ...fake, media, events, view };
}

/** A tile whose first track has arrived. */
async function watching() {
  const started = start();
  started.tickets[0]!.resolve(tileTicket('s1'));
  await settle();
  const { handle, pc, signaling } = fakeHandle();
  started.negotiations[0]!.resolve(handle);
  await settle();
  started.negotiations[0]!.handlers.onStream(fakeStream('s1'));
  return { ...started, handle, pc, signaling };
}

describe("a tile's live view", () => {
  it('asks for a tile ticket with no display and no quality, and negotiates without talk', async () => {
    const { sent, tickets, media, events } = start();
    expect(media).toEqual(['connecting']);
    tickets[0]!.resolve(tileTicket('s1'));
    await settle();
    expect(sent).toEqual(['ticket vm-1 null null tile', 'negotiate s1 {}']);
    expect(events.onApplied).toHaveBeenCalledWith({
      profile: 'Thumbnail',
      maxWidth: 480,
      maxHeight: 270,
      targetFps: 15,
    });
  });

  it('negotiates view only: no sound and no input channel, whatever the ticket permits', async () => {
    const { tickets, negotiations } = start();
    tickets[0]!.resolve(tileTicket('s1', { audioPermitted: true, remoteControlPermitted: true, twoWayChat: true }));
    await settle();
    expect(negotiations[0]!.ticket).toEqual(
      tileTicket('s1', { audioPermitted: false, remoteControlPermitted: false, twoWayChat: true }),
    );
  });

  it('is watching once the first track arrives', async () => {
    const { media, events, handle } = await watching();
    expect(media).toEqual(['connecting', 'connected']);
    expect(events.onHandle).toHaveBeenCalledWith(handle);
    expect(events.onStream).toHaveBeenCalledTimes(1);
  });

  it('shows no stream that carries sound alone, and keeps connecting until the picture comes', async () => {
    const { tickets, negotiations, media, events } = start();
    tickets[0]!.resolve(tileTicket('s1', { audioPermitted: true }));
    await settle();
    const sound = fakeStream('sound', 'audio');
    const picture = fakeStream('picture');
    negotiations[0]!.handlers.onStream(sound);
    expect(media).toEqual(['connecting']);
    negotiations[0]!.handlers.onStream(picture);
    expect(media).toEqual(['connecting', 'connected']);
    expect(events.onStream.mock.calls).toEqual([[picture]]);
  });

  it.each([
    ['a refused ticket', 'ticket'],
    ['a failed negotiation', 'negotiation'],
  ] as const)('fails on %s', async (_case, step) => {
    const { tickets, negotiations, media } = start();
    if (step === 'ticket') tickets[0]!.reject(new Error('Not authorized to view this VM.'));
    else {
      tickets[0]!.resolve(tileTicket('s1'));
      await settle();
      negotiations[0]!.reject(new Error('join refused'));
    }
    await settle();
    expect(media).toEqual(['connecting', 'failed']);
  });

  it.each([
    ['the connection is lost', 'connectionLost'],
    ['a rejoin fails', 'reconnectFailed'],
  ] as const)('fails while watching when %s', async (_case, handler) => {
    const { negotiations, media } = await watching();
    if (handler === 'connectionLost') negotiations[0]!.handlers.onConnectionLost();
    else negotiations[0]!.handlers.onReconnectFailed?.('gone');
    expect(media.at(-1)).toBe('failed');
  });

  it('ends once with one "TileClosed" stop, and stops the viewing connection only after it', async () => {
    const { view, pc, signaling, stops, stopLines, media } = await watching();
    view.end();
    view.end();
    expect(pc.close).toHaveBeenCalledTimes(1);
    expect(stopLines()).toEqual(['stop s1 TileClosed']);
    expect(media.at(-1)).toBe('idle');
    await settle();
    expect(signaling.stop).not.toHaveBeenCalled();
    stops[0]!.reject(new Error('Failed to stop viewing session.'));
    await settle();
    expect(signaling.stop).toHaveBeenCalledTimes(1);
  });

  it('makes no stop call after the service ended the session', async () => {
    const { view, negotiations, events, media, stopLines, signaling } = await watching();
    negotiations[0]!.handlers.onSessionEnded();
    expect(events.onSessionEnded).toHaveBeenCalledTimes(1);
    expect(media.at(-1)).toBe('idle');
    view.end();
    await settle();
    expect(stopLines()).toEqual([]);
    expect(signaling.stop).toHaveBeenCalledTimes(1);
  });

  it('ended while the ticket is on its way, stops the session the ticket opens and negotiates nothing', async () => {
    const { view, tickets, sent, media, events } = start();
    view.end();
    tickets[0]!.resolve(tileTicket('late'));
    await settle();
    expect(sent).toEqual(['ticket vm-1 null null tile', 'stop late TileClosed']);
    expect(media).toEqual(['connecting', 'idle']);
    expect(events.onApplied).not.toHaveBeenCalledWith(expect.objectContaining({ profile: 'Thumbnail' }));
  });

  it('ended while negotiating, tells the negotiation it is cancelled and closes a late handle', async () => {
    const { view, tickets, negotiations, stopLines, events } = start();
    tickets[0]!.resolve(tileTicket('s1'));
    await settle();
    expect(negotiations[0]!.isCancelled()).toBe(false);
    view.end();
    expect(negotiations[0]!.isCancelled()).toBe(true);
    const late = fakeHandle();
    negotiations[0]!.resolve(late.handle);
    await settle();
    expect(late.pc.close).toHaveBeenCalledTimes(1);
    expect(late.signaling.stop).toHaveBeenCalledTimes(1);
    expect(events.onHandle).not.toHaveBeenCalledWith(late.handle);
    expect(stopLines()).toEqual(['stop s1 TileClosed']);
  });

  it('ignores handlers that fire after it ended', async () => {
    const { view, negotiations, media, events } = await watching();
    view.end();
    const before = [...media];
    negotiations[0]!.handlers.onConnectionLost();
    negotiations[0]!.handlers.onSessionEnded();
    negotiations[0]!.handlers.onStream(fakeStream('s1'));
    expect(media).toEqual(before);
    expect(events.onSessionEnded).not.toHaveBeenCalled();
  });

  it('stops a held session through the keep-alive request when the page goes, and not again later', async () => {
    const { view, stopLines } = await watching();
    view.endOnUnload();
    view.endOnUnload();
    view.end();
    await settle();
    expect(stopLines()).toEqual(['keep-alive s1 TileClosed']);
  });

  it('sends no keep-alive stop without a session', () => {
    const { view, stopLines } = start();
    view.endOnUnload();
    expect(stopLines()).toEqual([]);
  });
});
