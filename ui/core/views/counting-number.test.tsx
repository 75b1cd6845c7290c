import { act, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { COUNT_DURATION_MS, CountingNumber, countingValue, easeOutCubic } from './counting-number';

afterEach(() => {
  vi.useRealTimers();
});

describe('counting number', () => {
  it.each([
    [0, 0],
    [0.5, 0.875],
    [1, 1],
    [2, 1],
    [-1, 0],
  ])('cubic ease-out at %s is %s', (t, eased) => {
    expect(easeOutCubic(t)).toBeCloseTo(eased, 10);
  });

  it.each([
    [0, 100, 0, 0],
    [0, 100, COUNT_DURATION_MS / 2, 87.5],
    [0, 100, COUNT_DURATION_MS, 100],
    [200, 100, COUNT_DURATION_MS / 2, 112.5],
  ])('from %i to %i after %i ms shows %s', (from, to, elapsed, value) => {
    expect(countingValue(from, to, elapsed)).toBeCloseTo(value, 10);
  });

  it('counts to a new value over 900 ms', () => {
    vi.useFakeTimers({ toFake: ['requestAnimationFrame', 'cancelAnimationFrame', 'performance'] });
    const { rerender, container } = render(<CountingNumber value={0} reducedMotion={() => false} />);
    const shown = () => container.querySelector('[aria-hidden="true"]')?.textContent;
    rerender(<CountingNumber value={1000} reducedMotion={() => false} />);
    expect(shown()).toBe('0');
    act(() => {
      vi.advanceTimersByTime(16);
      vi.advanceTimersByTime(450);
    });
    const midway = Number(shown()?.replace(/,/g, ''));
    expect(midway).toBeGreaterThan(500);
    expect(midway).toBeLessThan(1000);
    act(() => vi.advanceTimersByTime(500));
    expect(shown()).toBe('1,000');
    expect(screen.getByText('1,000', { selector: '.visually-hidden' })).toBeTruthy();
  });

  it('jumps to the new value when the system asks for reduced motion', () => {
    const { rerender, container } = render(<CountingNumber value={5} reducedMotion={() => true} />);
    rerender(<CountingNumber value={4200} reducedMotion={() => true} />);
    expect(container.querySelector('[aria-hidden="true"]')?.textContent).toBe('4,200');
  });
});
