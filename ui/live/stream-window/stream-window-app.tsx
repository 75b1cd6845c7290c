// The live session window as its own root, loaded only for a `view=stream` address.
import { createRoot } from 'react-dom/client';
import { createLiveStreamServices } from './live-stream-services';
import { liveSessionVmId, StreamWindow } from './stream-window';

export function renderStreamWindow(rootElement: HTMLElement): void {
  const services = createLiveStreamServices();
  // The ticket is the first thing the live view waits for: it goes out before the first render.
  const vmId = liveSessionVmId(services);
  if (vmId !== null) services.requestTicketNow(vmId);
  createRoot(rootElement).render(<StreamWindow services={services} />);
}
