// The top bar's theme switch: shows the other mode's icon and applies it.
import { useEffect, useState } from 'react';
import {
  applyTheme,
  followThemeChosenElsewhere,
  storedTheme,
  systemTheme,
  THEME_KEY,
  type Theme,
} from '../../core/theme';
import { preferences, type GuardedStore } from '../../core/storage';
import { MoonIcon, SunIcon } from '../../core/views/icons';

export const THEME_LABEL = 'Toggle colour theme';

/** The theme in use: the stored choice, else the system's appearance, else light. */
export function currentTheme(store: GuardedStore = preferences, system: () => Theme = systemTheme): Theme {
  return storedTheme(store) ?? system();
}

export function otherTheme(theme: Theme): Theme {
  return theme === 'dark' ? 'light' : 'dark';
}

export function themeTooltip(theme: Theme): string {
  return theme === 'dark' ? 'Switch to light mode' : 'Switch to dark mode';
}

/** Switches the whole palette and keeps the choice for the next start. */
export function chooseTheme(theme: Theme, store: GuardedStore = preferences, root?: HTMLElement): void {
  applyTheme(theme, root);
  store.write(THEME_KEY, theme);
}

export function ThemeSwitch({ store = preferences }: { store?: GuardedStore }) {
  const [theme, setTheme] = useState<Theme>(() => currentTheme(store));
  useEffect(() => followThemeChosenElsewhere(setTheme), []);
  const tooltip = themeTooltip(theme);
  return (
    <button
      type="button"
      className="vt-top-button"
      aria-label={THEME_LABEL}
      title={tooltip}
      data-tooltip={tooltip}
      onClick={() => {
        const next = otherTheme(theme);
        chooseTheme(next, store);
        setTheme(next);
      }}
    >
      {theme === 'dark' ? <SunIcon /> : <MoonIcon />}
    </button>
  );
}
