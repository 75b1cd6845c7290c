// The colour theme is the root element's data-theme attribute, which the style
// sheet and the backdrops watch. Until the user picks one, the system decides.
import { preferences, type GuardedStore } from './storage';

export type Theme = 'light' | 'dark';
export const THEME_KEY = 'vp-theme';

export function systemTheme(): Theme {
  try {
    return globalThis.matchMedia?.('(prefers-color-scheme: dark)').matches ? 'dark' : 'light';
  } catch {
    return 'light';
  }
}

export function storedTheme(store: GuardedStore = preferences): Theme | null {
  const value = store.read(THEME_KEY);
  return value === 'light' || value === 'dark' ? value : null;
}

export function applyTheme(theme: Theme, root: HTMLElement = document.documentElement): void {
  root.setAttribute('data-theme', theme);
}

/** Applies the stored theme, else the system's; returns the one applied. */
export function applyInitialTheme(store: GuardedStore = preferences): Theme {
  const theme = storedTheme(store) ?? systemTheme();
  applyTheme(theme);
  return theme;
}

/**
 * Applies a theme chosen in another of the console's windows (the live window, a second tab): the
 * choice is one preference, so every open window shows it. Returns the unsubscribe.
 */
export function followThemeChosenElsewhere(onChange: (theme: Theme) => void = () => {}, target: Window = window) {
  const listener = (event: StorageEvent) => {
    if (event.key !== THEME_KEY || (event.newValue !== 'light' && event.newValue !== 'dark')) return;
    applyTheme(event.newValue);
    onChange(event.newValue);
  };
  target.addEventListener('storage', listener);
  return () => target.removeEventListener('storage', listener);
}
