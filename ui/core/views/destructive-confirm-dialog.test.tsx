import { act, fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { DestructiveConfirmDialog } from './destructive-confirm-dialog';
import { deferred } from './dialog-test-support';

function open(props: Partial<Parameters<typeof DestructiveConfirmDialog>[0]> = {}) {
  const onClose = vi.fn();
  const onConfirm = props.onConfirm ?? vi.fn(() => Promise.resolve());
  render(
    <DestructiveConfirmDialog
      title="Delete recording"
      facts={[
        { label: 'Employee', value: 'Ana Peralta' },
        { label: 'Storage freed', value: '1.5 GB' },
      ]}
      explanation="The recording is permanently deleted."
      confirmLabel="Delete recording"
      onClose={onClose}
      {...props}
      onConfirm={onConfirm}
    />,
  );
  return {
    onClose,
    onConfirm,
    confirm: () => screen.getByRole('button', { name: props.confirmLabel ?? 'Delete recording' }),
  };
}

describe('destructive confirmation dialog', () => {
  it('is a labelled modal dialog with its facts and explanation', () => {
    open();
    const dialog = screen.getByRole('dialog', { name: 'Delete recording' });
    expect(dialog.getAttribute('aria-modal')).toBe('true');
    expect(dialog.textContent).toContain('EmployeeAna Peralta');
    expect(dialog.textContent).toContain('Storage freed1.5 GB');
    expect(screen.getByText('The recording is permanently deleted.').id).toBe(dialog.getAttribute('aria-describedby'));
  });

  it('takes the focus on Cancel when nothing has to be typed', () => {
    open();
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Cancel' }));
  });

  it.each([
    ['nothing typed', '', false],
    ['the word', '42', true],
    ['the word with spaces around it', '  42 ', true],
    ['a different word', '41', false],
    ['the word inside more', '420', false],
  ])('type-to-confirm with %s: enabled %s', (_name, typed, enabled) => {
    open({ confirmWord: '42', confirmLabel: 'Delete 42 recordings' });
    const field = screen.getByLabelText('Type 42 to confirm');
    expect(document.activeElement).toBe(field);
    fireEvent.change(field, { target: { value: typed } });
    expect((screen.getByRole('button', { name: 'Delete 42 recordings' }) as HTMLButtonElement).disabled).toBe(!enabled);
  });

  it('runs the deletion, reads "Deleting…" and cannot be closed meanwhile, then closes', async () => {
    const run = deferred();
    const { onClose, onConfirm, confirm } = open({ onConfirm: vi.fn(() => run.promise) });
    fireEvent.click(confirm());
    expect(onConfirm).toHaveBeenCalledTimes(1);
    const busy = screen.getByRole('button', { name: 'Deleting…' }) as HTMLButtonElement;
    expect(busy.disabled).toBe(true);
    expect((screen.getByRole('button', { name: 'Cancel' }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.keyDown(screen.getByRole('dialog'), { key: 'Escape' });
    fireEvent.mouseDown(screen.getByTestId('modal-backdrop'));
    fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    expect(onClose).not.toHaveBeenCalled();
    await act(async () => {
      run.resolve();
      await run.promise;
    });
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['its message', new Error('Recording is on legal hold.'), 'Recording is on legal hold.'],
    ['the fallback for an empty message', new Error(''), 'The deletion did not complete.'],
    ['the fallback for a value that is not an error', 503, 'The deletion did not complete.'],
  ])('a failed deletion shows %s inside and re-enables the dialog', async (_name, failure, text) => {
    const { onClose, confirm } = open({ onConfirm: vi.fn(() => Promise.reject(failure)) });
    await act(async () => {
      fireEvent.click(confirm());
    });
    expect(screen.getByRole('alert').textContent).toBe(text);
    expect((confirm() as HTMLButtonElement).disabled).toBe(false);
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.keyDown(screen.getByRole('dialog'), { key: 'Escape' });
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['Cancel', () => fireEvent.click(screen.getByRole('button', { name: 'Cancel' }))],
    ['Escape', () => fireEvent.keyDown(screen.getByRole('dialog'), { key: 'Escape' })],
    ['a press on the backdrop', () => fireEvent.mouseDown(screen.getByTestId('modal-backdrop'))],
  ])('%s closes it when idle', (_name, press) => {
    const { onClose, onConfirm } = open();
    press();
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(onConfirm).not.toHaveBeenCalled();
  });

  it('a press inside the dialog does not close it', () => {
    const { onClose } = open();
    fireEvent.mouseDown(screen.getByRole('dialog'));
    expect(onClose).not.toHaveBeenCalled();
  });

  it('keeps Tab inside the dialog', () => {
    open();
    const cancel = screen.getByRole('button', { name: 'Cancel' });
    const confirm = screen.getByRole('button', { name: 'Delete recording' });
    confirm.focus();
    fireEvent.keyDown(screen.getByRole('dialog'), { key: 'Tab' });
    expect(document.activeElement).toBe(cancel);
    fireEvent.keyDown(screen.getByRole('dialog'), { key: 'Tab', shiftKey: true });
    expect(document.activeElement).toBe(confirm);
  });

  it('hands the focus back when it closes', () => {
    const opener = document.createElement('button');
    document.body.appendChild(opener);
    opener.focus();
    const { unmount } = render(
      <DestructiveConfirmDialog
        title="Delete"
        facts={[]}
        explanation="x"
        confirmLabel="Delete"
        onConfirm={vi.fn()}
        onClose={vi.fn()}
      />,
    );
    expect(document.activeElement).not.toBe(opener);
    unmount();
    expect(document.activeElement).toBe(opener);
    opener.remove();
  });
});
