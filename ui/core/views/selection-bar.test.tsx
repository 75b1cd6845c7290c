import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { SelectionBar, selectionText } from './selection-bar';

describe('selection text', () => {
  it.each([
    [1, 'recording', undefined, '1 recording selected'],
    [2, 'recording', undefined, '2 recordings selected'],
    [1200, 'screenshot', undefined, '1,200 screenshots selected'],
    [3, 'recording', 1536, '3 recordings selected · 1.5 KB'],
    [1, 'file', 0, '1 file selected · 0 B'],
  ])('%i %s with size %s', (count, noun, size, text) => {
    expect(selectionText(count, noun, size)).toBe(text);
  });
});

describe('selection bar', () => {
  it('is hidden when nothing is selected', () => {
    const { container } = render(<SelectionBar count={0} noun="row" onClear={vi.fn()} />);
    expect(container.innerHTML).toBe('');
  });

  it('offers Clear and a red "Delete selected" by default', () => {
    const onClear = vi.fn();
    const onDeleteSelected = vi.fn();
    render(
      <SelectionBar
        count={2}
        noun="recording"
        sizeBytes={2048}
        onClear={onClear}
        onDeleteSelected={onDeleteSelected}
      />,
    );
    const region = screen.getByRole('region', { name: 'Selection' });
    expect(region.textContent).toContain('2 recordings selected · 2.0 KB');
    fireEvent.click(screen.getByRole('button', { name: 'Clear' }));
    fireEvent.click(screen.getByRole('button', { name: 'Delete selected' }));
    expect(onClear).toHaveBeenCalledTimes(1);
    expect(onDeleteSelected).toHaveBeenCalledTimes(1);
    expect(screen.getByRole('button', { name: 'Delete selected' }).className).toContain('vt-button--danger');
  });

  it("shows the page's own actions and extras instead", () => {
    render(
      <SelectionBar
        count={1}
        noun="machine"
        extras={<span>on 1 site</span>}
        actions={<button type="button">Approve</button>}
        onClear={vi.fn()}
      />,
    );
    expect(screen.getByText('on 1 site')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Approve' })).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Delete selected' })).toBeNull();
  });
});
