import { createRoot } from 'react-dom/client';
import { ConsoleApp } from './console/app/console-app';
import { faceForAddress } from './console/app/face';
import { createLiveConsoleServices } from './console/app/live-services';
import { applyInitialTheme, THEME_KEY } from './core/theme';
import { preferences } from './core/storage';

// The palette is chosen before anything is drawn; a theme taken from the system is kept from now on.
preferences.write(THEME_KEY, applyInitialTheme());

const face = faceForAddress(window.location.href);
const rootElement = document.getElementById('root');

// The employee portal is a face of its own, added with its pages; until then such an
// address shows only the background. The live session window loads its own code
// only when asked for, so the console never carries it.
if (rootElement && face === 'console') {
  createRoot(rootElement).render(<ConsoleApp services={createLiveConsoleServices()} />);
} else if (rootElement && face === 'stream') {
  void import('./live/stream-window/stream-window-app').then(({ renderStreamWindow }) =>
    renderStreamWindow(rootElement),
  );
}
