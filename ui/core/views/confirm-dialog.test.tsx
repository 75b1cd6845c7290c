import { act, fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { ConfirmDialog } from './confirm-dialog';
import { deferred } from './dialog-test-support';

function open(onConfirm: () => Promise<void> = () => Promise.resolve()) {
  const onClose = vi.fn();
  const confirmSpy = vi.fn(onConfirm);
  render(
    <ConfirmDialog
      title="Remove domain"
      subject="example.com"
      explanation="Machines stop blocking this domain."
      confirmLabel="Remove"
      busyLabel="Removing…"
      danger
      onConfirm={confirmSpy}
      onClose={onClose}
    />,
  );
  return { onClose, onConfirm: confirmSpy };
}

describe('simple confirmation dialog', () => {
  it('shows title, subject and explanation, with Cancel focused', () => {
    open();
    const dialog = screen.getByRole('dialog', { name: 'Remove domain' });
    expect(dialog.textContent).toContain('example.com');
    expect(dialog.textContent).toContain('Machines stop blocking this domain.');
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Cancel' }));
  });

  it('shows its busy label and cannot be closed while running; success closes it', async () => {
    const run = deferred();
    const { onClose } = open(() => run.promise);
    fireEvent.click(screen.getByRole('button', { name: 'Remove' }));
    expect((screen.getByRole('button', { name: 'Removing…' }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    fireEvent.mouseDown(screen.getByTestId('modal-backdrop'));
    fireEvent.keyDown(screen.getByRole('dialog'), { key: 'Escape' });
    expect(onClose).not.toHaveBeenCalled();
    await act(async () => {
      run.resolve();
      await run.promise;
    });
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['its text', new Error('Domain is in use by a policy.'), 'Domain is in use by a policy.'],
    ['"Action failed." without one', new Error(''), 'Action failed.'],
    ['"Action failed." for a bare value', null, 'Action failed.'],
  ])('a failure shows %s and re-enables the dialog', async (_name, failure, text) => {
    const { onClose } = open(() => Promise.reject(failure));
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: 'Remove' }));
    });
    expect(screen.getByRole('alert').textContent).toBe(text);
    expect((screen.getByRole('button', { name: 'Remove' }) as HTMLButtonElement).disabled).toBe(false);
    expect(onClose).not.toHaveBeenCalled();
  });

  it('runs one action at a time', () => {
    const run = deferred();
    const { onConfirm } = open(() => run.promise);
    const button = screen.getByRole('button', { name: 'Remove' });
    fireEvent.click(button);
    fireEvent.click(screen.getByRole('button', { name: 'Removing…' }));
    expect(onConfirm).toHaveBeenCalledTimes(1);
  });
});
