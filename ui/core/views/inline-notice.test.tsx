import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { InlineNotice, type NoticeTone } from './inline-notice';

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe('inline notice', () => {
  it.each([
    ['success', 'status', true],
    ['info', 'status', true],
    ['error', 'alert', false],
  ] as [NoticeTone, string, boolean][])(
    'a %s notice is announced as %s and closes by itself: %s',
    (tone, role, closes) => {
      const onDismiss = vi.fn();
      render(<InlineNotice tone={tone} text="Saved." onDismiss={onDismiss} />);
      expect(screen.getByRole(role).textContent).toContain('Saved.');
      expect(screen.getByRole(role).className).toContain(`vt-notice--${tone}`);
      act(() => vi.advanceTimersByTime(5_999));
      expect(onDismiss).not.toHaveBeenCalled();
      act(() => vi.advanceTimersByTime(1));
      expect(onDismiss).toHaveBeenCalledTimes(closes ? 1 : 0);
      act(() => vi.advanceTimersByTime(60_000));
      expect(onDismiss).toHaveBeenCalledTimes(closes ? 1 : 0);
    },
  );

  it('a new text starts a new six seconds', () => {
    const onDismiss = vi.fn();
    const { rerender } = render(<InlineNotice tone="success" text="Saved." onDismiss={onDismiss} />);
    act(() => vi.advanceTimersByTime(4_000));
    rerender(<InlineNotice tone="success" text="Saved again." onDismiss={onDismiss} />);
    act(() => vi.advanceTimersByTime(4_000));
    expect(onDismiss).not.toHaveBeenCalled();
    act(() => vi.advanceTimersByTime(2_000));
    expect(onDismiss).toHaveBeenCalledTimes(1);
  });

  it('"Dismiss" closes it at once', () => {
    const onDismiss = vi.fn();
    render(<InlineNotice tone="error" text="Failed." onDismiss={onDismiss} />);
    fireEvent.click(screen.getByRole('button', { name: 'Dismiss' }));
    expect(onDismiss).toHaveBeenCalledTimes(1);
  });
});
