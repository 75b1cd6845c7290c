import '@testing-library/jest-dom/vitest';
import { act, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it } from 'vitest';
import { guardStore, type KeyValueStore } from '../../core/storage';
import { currentTheme, otherTheme, ThemeSwitch, themeTooltip } from './theme-switch';

afterEach(() => {
  document.documentElement.removeAttribute('data-theme');
});

function memoryStore(initial: Record<string, string> = {}) {
  const values = new Map(Object.entries(initial));
  const raw: KeyValueStore = {
    getItem: (key) => values.get(key) ?? null,
    setItem: (key, value) => void values.set(key, value),
    removeItem: (key) => void values.delete(key),
  };
  return { store: guardStore(() => raw), values };
}

describe('the theme in use', () => {
  it.each([
    ['a stored dark wins over a light system', 'dark', 'light', 'dark'],
    ['a stored light wins over a dark system', 'light', 'dark', 'light'],
    ['nothing stored follows a dark system', undefined, 'dark', 'dark'],
    ['nothing stored follows a light system', undefined, 'light', 'light'],
    ['an unknown stored value follows the system', 'purple', 'dark', 'dark'],
    ['an upper-case value is not a theme', 'DARK', 'light', 'light'],
  ] as const)('%s', (_, stored, system, theme) => {
    const { store } = memoryStore(stored === undefined ? {} : { 'vp-theme': stored });
    expect(currentTheme(store, () => system)).toBe(theme);
  });

  it.each([
    ['dark', 'light', 'Switch to light mode'],
    ['light', 'dark', 'Switch to dark mode'],
  ] as const)('in %s the switch offers %s', (theme, other, tooltip) => {
    expect(otherTheme(theme)).toBe(other);
    expect(themeTooltip(theme)).toBe(tooltip);
  });
});

describe('the theme switch', () => {
  it('applies and stores the other theme on each press, with the matching tooltip', async () => {
    const { store, values } = memoryStore({ 'vp-theme': 'light' });
    render(<ThemeSwitch store={store} />);
    const button = screen.getByRole('button', { name: 'Toggle colour theme' });
    expect(button).toHaveAttribute('title', 'Switch to dark mode');

    const user = userEvent.setup();
    await user.click(button);
    expect(document.documentElement).toHaveAttribute('data-theme', 'dark');
    expect(values.get('vp-theme')).toBe('dark');
    expect(button).toHaveAttribute('title', 'Switch to light mode');

    await user.click(button);
    expect(document.documentElement).toHaveAttribute('data-theme', 'light');
    expect(values.get('vp-theme')).toBe('light');
  });

  it('follows a theme chosen in another window', () => {
    const { store } = memoryStore({ 'vp-theme': 'light' });
    render(<ThemeSwitch store={store} />);
    act(() => {
      window.dispatchEvent(new StorageEvent('storage', { key: 'vp-theme', newValue: 'dark' }));
    });
    expect(document.documentElement).toHaveAttribute('data-theme', 'dark');
    expect(screen.getByRole('button', { name: 'Toggle colour theme' })).toHaveAttribute(
      'title',
      'Switch to light mode',
    );
  });
});
