// One live window per workstation: a new window announces itself and the older
// window for the same workstation closes.

export const STREAM_TABS_CHANNEL = 'varnelpro-stream-tabs';

export interface TabChannel {
  postMessage(message: unknown): void;
  addEventListener(type: 'message', listener: (event: MessageEvent) => void): void;
  removeEventListener(type: 'message', listener: (event: MessageEvent) => void): void;
  close(): void;
}

export interface TabOpened {
  type: 'tab-opened';
  vmId: string;
  tabInstanceId: string;
}

function isTabOpened(value: unknown): value is TabOpened {
  if (typeof value !== 'object' || value === null) return false;
  const message = value as Record<string, unknown>;
  return message.type === 'tab-opened' && typeof message.vmId === 'string' && typeof message.tabInstanceId === 'string';
}

/** Announces this window and closes it when a newer one opens for the same workstation. */
export function guardStreamTab(
  channel: TabChannel,
  vmId: string,
  tabInstanceId: string,
  closeWindow: () => void,
): () => void {
  const listener = (event: MessageEvent) => {
    const message: unknown = event.data;
    if (isTabOpened(message) && message.vmId === vmId && message.tabInstanceId !== tabInstanceId) closeWindow();
  };
  channel.addEventListener('message', listener);
  const opened: TabOpened = { type: 'tab-opened', vmId, tabInstanceId };
  channel.postMessage(opened);
  return () => {
    channel.removeEventListener('message', listener);
    channel.close();
  };
}

export function tabInstanceId(nowMs: number, random: number): string {
  return `${nowMs}-${random.toString(36).slice(2)}`;
}
