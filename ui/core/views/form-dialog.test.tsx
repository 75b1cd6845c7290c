import { act, fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { deferred } from './dialog-test-support';
import { FormDialog, requiredFilled, trimmedValues, type FormField } from './form-dialog';

const fields: FormField[] = [
  { name: 'name', label: 'Name', placeholder: 'Finance', required: true },
  { name: 'notes', label: 'Notes', multiline: true },
];

describe('form dialog rules', () => {
  it.each([
    [{ name: 'Finance', notes: '' }, true],
    [{ name: '   ', notes: 'x' }, false],
    [{ name: '', notes: '' }, false],
    [{ notes: 'x' }, false],
    [{ name: 'a' }, true],
  ])('required fields of %j filled: %s', (values, ready) => {
    expect(requiredFilled(fields, values)).toBe(ready);
  });

  it('trims every value and fills missing ones with empty text', () => {
    expect(trimmedValues(fields, { name: '  Finance ' })).toEqual({ name: 'Finance', notes: '' });
  });
});

function open(
  onSubmit: (values: Record<string, string>) => Promise<void> = () => Promise.resolve(),
  initialValues = {},
) {
  const onClose = vi.fn();
  const submit = vi.fn(onSubmit);
  render(
    <FormDialog
      title="Rename group"
      fields={fields}
      initialValues={initialValues}
      confirmLabel="Save"
      busyLabel="Saving…"
      onSubmit={submit}
      onClose={onClose}
    />,
  );
  return { onClose, onSubmit: submit, save: () => screen.getByRole('button', { name: 'Save' }) as HTMLButtonElement };
}

describe('form dialog', () => {
  it('prefills its fields, marks the required one and focuses the first', () => {
    open(undefined, { name: 'Sales', notes: 'old' });
    const name = screen.getByLabelText(/^Name/) as HTMLInputElement;
    expect(name.value).toBe('Sales');
    expect(name.placeholder).toBe('Finance');
    expect(name.getAttribute('aria-required')).toBe('true');
    expect((screen.getByLabelText('Notes') as HTMLTextAreaElement).tagName).toBe('TEXTAREA');
    expect(document.activeElement).toBe(name);
  });

  it('enables Save only with the required field filled, and submits trimmed values', async () => {
    const { onSubmit, onClose, save } = open();
    expect(save().disabled).toBe(true);
    fireEvent.change(screen.getByLabelText(/^Name/), { target: { value: '   ' } });
    expect(save().disabled).toBe(true);
    fireEvent.change(screen.getByLabelText(/^Name/), { target: { value: '  Finance  ' } });
    fireEvent.change(screen.getByLabelText('Notes'), { target: { value: ' quarterly ' } });
    await act(async () => {
      fireEvent.click(save());
    });
    expect(onSubmit).toHaveBeenCalledWith({ name: 'Finance', notes: 'quarterly' });
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('shows the busy label and ignores Cancel and the backdrop while running', async () => {
    const run = deferred();
    const { onClose } = open(() => run.promise, { name: 'Sales' });
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    expect(screen.getByRole('button', { name: 'Saving…' })).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    fireEvent.mouseDown(screen.getByTestId('modal-backdrop'));
    expect(onClose).not.toHaveBeenCalled();
    await act(async () => {
      run.resolve();
      await run.promise;
    });
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['its message', new Error('A group with that name exists.'), 'A group with that name exists.'],
    ['"The change did not save." without one', new Error(''), 'The change did not save.'],
  ])('a failure shows %s and stays open', async (_name, failure, text) => {
    const { onClose, save } = open(() => Promise.reject(failure), { name: 'Sales' });
    await act(async () => {
      fireEvent.click(save());
    });
    expect(screen.getByRole('alert').textContent).toBe(text);
    expect(save().disabled).toBe(false);
    expect(onClose).not.toHaveBeenCalled();
  });

  it.each([
    ['Cancel', () => fireEvent.click(screen.getByRole('button', { name: 'Cancel' }))],
    ['a press on the backdrop', () => fireEvent.mouseDown(screen.getByTestId('modal-backdrop'))],
  ])('%s closes it when idle', (_name, press) => {
    const { onClose, onSubmit } = open();
    press();
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(onSubmit).not.toHaveBeenCalled();
  });

  it('Enter in a filled field submits', async () => {
    const { onSubmit } = open(undefined, { name: 'Sales' });
    await act(async () => {
      fireEvent.submit(screen.getByLabelText(/^Name/).closest('form') as HTMLFormElement);
    });
    expect(onSubmit).toHaveBeenCalledWith({ name: 'Sales', notes: '' });
  });
});
