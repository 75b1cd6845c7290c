import { faceForAddress } from './console/app/face';
import { applyInitialTheme, followThemeChosenElsewhere, THEME_KEY } from './core/theme';
import { preferences } from './core/storage';

// The palette is chosen before anything is drawn; a theme taken from the system is kept from now on.
preferences.write(THEME_KEY, applyInitialTheme());
followThemeChosenElsewhere();

const face = faceForAddress(window.location.href);
const rootElement = document.getElementById('root');

// Each face loads only its own code, so the live session window does not wait for the
// console's to be fetched and parsed, nor the console for the window's, nor the employee
// portal for either.
if (rootElement && face === 'console') {
  void Promise.all([
    import('react-dom/client'),
    import('./console/app/console-app'),
    import('./console/app/live-services'),
  ]).then(([{ createRoot }, { ConsoleApp }, { createLiveConsoleServices }]) =>
    createRoot(rootElement).render(<ConsoleApp services={createLiveConsoleServices()} />),
  );
} else if (rootElement && face === 'stream') {
  void import('./live/stream-window/stream-window-app').then(({ renderStreamWindow }) =>
    renderStreamWindow(rootElement),
  );
} else if (rootElement && face === 'employee') {
  void import('./portal/portal-face').then(({ renderEmployeePortal }) => renderEmployeePortal(rootElement));
}
