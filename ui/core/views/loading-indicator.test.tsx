import { render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { LoadingIndicator } from './loading-indicator';

describe('loading indicator', () => {
  it.each([
    [undefined, 'Loading…'],
    ['Checking the estate…', 'Checking the estate…'],
  ])('with text %s reads "%s"', (text, shown) => {
    render(<LoadingIndicator text={text} />);
    expect(screen.getByRole('status').textContent).toBe(shown);
  });
});
