// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { guardStore } from './storage';
import { applyInitialTheme, followThemeChosenElsewhere, THEME_KEY } from './theme';

function prefs(value: string | null) {
  return guardStore(() => ({ getItem: () => value, setItem: () => undefined, removeItem: () => undefined }));
}

function systemPrefersDark(dark: boolean) {
  vi.stubGlobal('matchMedia', (query: string) => ({ matches: dark && query.includes('dark'), media: query }));
}

afterEach(() => {
  vi.unstubAllGlobals();
  document.documentElement.removeAttribute('data-theme');
});

describe('initial theme', () => {
  it.each([
    ['a stored dark theme wins over a light system', 'dark', false, 'dark'],
    ['a stored light theme wins over a dark system', 'light', true, 'light'],
    ['no stored theme follows a dark system', null, true, 'dark'],
    ['no stored theme follows a light system', null, false, 'light'],
    ['an unknown stored value is ignored', 'sepia', true, 'dark'],
  ])('%s', (_name, stored, dark, expected) => {
    systemPrefersDark(dark);
    expect(applyInitialTheme(prefs(stored))).toBe(expected);
    expect(document.documentElement.getAttribute('data-theme')).toBe(expected);
  });

  it('without a media query the theme is light', () => {
    vi.stubGlobal('matchMedia', undefined);
    expect(applyInitialTheme(prefs(null))).toBe('light');
  });
});

describe('a theme chosen in another window', () => {
  it.each([
    ['the theme key with a theme applies it', THEME_KEY, 'dark', 'dark'],
    ['another key changes nothing', 'vp-other', 'dark', 'light'],
    ['an unknown value changes nothing', THEME_KEY, 'sepia', 'light'],
    ['a removed preference changes nothing', THEME_KEY, null, 'light'],
  ])('%s', (_name, key, value, expected) => {
    document.documentElement.setAttribute('data-theme', 'light');
    const seen: string[] = [];
    const stop = followThemeChosenElsewhere((theme) => seen.push(theme));
    window.dispatchEvent(new StorageEvent('storage', { key, newValue: value }));
    expect(document.documentElement.getAttribute('data-theme')).toBe(expected);
    expect(seen).toEqual(expected === 'dark' ? ['dark'] : []);
    stop();
    window.dispatchEvent(new StorageEvent('storage', { key: THEME_KEY, newValue: 'light' }));
    expect(document.documentElement.getAttribute('data-theme')).toBe(expected);
  });
});
