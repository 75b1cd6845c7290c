import { describe, expect, it, vi } from 'vitest';
import { guardStreamTab, type TabChannel } from './stream-tabs';

/** Windows of one origin sharing a channel: a post reaches every other member. */
function channelHub() {
  const members = new Set<{ listeners: Set<(event: MessageEvent) => void> }>();
  const join = (): TabChannel & { posted: unknown[]; closed: boolean } => {
    const me = { listeners: new Set<(event: MessageEvent) => void>() };
    members.add(me);
    const channel = {
      posted: [] as unknown[],
      closed: false,
      postMessage(message: unknown) {
        channel.posted.push(message);
        for (const other of members) {
          if (other === me) continue;
          for (const listener of other.listeners) listener({ data: message } as MessageEvent);
        }
      },
      addEventListener: (_type: 'message', listener: (event: MessageEvent) => void) => me.listeners.add(listener),
      removeEventListener: (_type: 'message', listener: (event: MessageEvent) => void) => me.listeners.delete(listener),
      close() {
        channel.closed = true;
        members.delete(me);
      },
    };
    return channel;
  };
  return { join };
}

describe('one window per workstation', () => {
  it('announces itself with its workstation and instance', () => {
    const channel = channelHub().join();
    guardStreamTab(channel, 'vm-1', 'tab-a', vi.fn());
    expect(channel.posted).toEqual([{ type: 'tab-opened', vmId: 'vm-1', tabInstanceId: 'tab-a' }]);
  });

  it.each([
    ['the same workstation closes the older window', 'vm-1', true],
    ['another workstation leaves it open', 'vm-2', false],
  ])('a newer window for %s', (_name, newerVm, closes) => {
    const hub = channelHub();
    const closeOlder = vi.fn();
    const closeNewer = vi.fn();
    guardStreamTab(hub.join(), 'vm-1', 'tab-a', closeOlder);
    guardStreamTab(hub.join(), newerVm, 'tab-b', closeNewer);
    expect(closeOlder).toHaveBeenCalledTimes(closes ? 1 : 0);
    expect(closeNewer).not.toHaveBeenCalled();
  });

  it('ignores its own announcement and messages of other shapes', () => {
    const channel = channelHub().join();
    const close = vi.fn();
    guardStreamTab(channel, 'vm-1', 'tab-a', close);
    const listeners: ((event: MessageEvent) => void)[] = [];
    const spy: TabChannel = { ...channel, addEventListener: (_t, l) => listeners.push(l) };
    guardStreamTab(spy, 'vm-1', 'tab-a', close);
    for (const data of [
      { type: 'tab-opened', vmId: 'vm-1', tabInstanceId: 'tab-a' },
      { type: 'tab-closed', vmId: 'vm-1', tabInstanceId: 'tab-z' },
      { type: 'tab-opened', vmId: 'vm-1' },
      'tab-opened',
      null,
    ]) {
      for (const listener of listeners) listener({ data } as MessageEvent);
    }
    expect(close).not.toHaveBeenCalled();
  });

  it('leaving stops listening and closes the channel', () => {
    const hub = channelHub();
    const close = vi.fn();
    const channel = hub.join();
    const leave = guardStreamTab(channel, 'vm-1', 'tab-a', close);
    leave();
    guardStreamTab(hub.join(), 'vm-1', 'tab-b', vi.fn());
    expect(close).not.toHaveBeenCalled();
    expect(channel.closed).toBe(true);
  });
});
