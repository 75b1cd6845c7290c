// The live session window as its own root, loaded only for a `view=stream` address.
import { createRoot } from 'react-dom/client';
import { createLiveStreamServices } from './live-stream-services';
import { StreamWindow } from './stream-window';

export function renderStreamWindow(rootElement: HTMLElement): void {
  createRoot(rootElement).render(<StreamWindow services={createLiveStreamServices()} />);
}
