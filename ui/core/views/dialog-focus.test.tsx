import { act, fireEvent, render, screen } from '@testing-library/react';
import { useState, type ReactElement } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { ConfirmDialog } from './confirm-dialog';
import { DestructiveConfirmDialog } from './destructive-confirm-dialog';
import { deferred } from './dialog-test-support';
import { FormDialog } from './form-dialog';
import { Modal } from './modal';

const REFUSAL = 'A machine with an employee attached cannot be deleted.';

type Settle = ReturnType<typeof deferred>;

/** A dialog whose one action waits for the test; after a refusal the confirmation row goes away. */
function InlineConfirmation({ work, onClose }: { work: Settle; onClose(): void }) {
  const [asking, setAsking] = useState(true);
  const [running, setRunning] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const remove = async () => {
    setRunning(true);
    try {
      await work.promise;
    } catch (error) {
      setFailure((error as Error).message);
      setAsking(false);
    }
    setRunning(false);
  };
  return (
    <Modal labelledBy="title" closable={!running} onDismiss={onClose}>
      <h2 id="title">Machine details</h2>
      <button type="button">Close details</button>
      {failure && <p role="alert">{failure}</p>}
      {asking && (
        <button type="button" disabled={running} onClick={() => void remove()}>
          Yes, delete permanently
        </button>
      )}
    </Modal>
  );
}

const dialogs: [string, (work: Settle, onClose: () => void) => ReactElement, string][] = [
  [
    'simple confirmation',
    (work, onClose) => (
      <ConfirmDialog
        title="Delete machine"
        subject="WS-E-001"
        explanation="Gone for good."
        confirmLabel="Yes, delete permanently"
        busyLabel="Deleting…"
        onConfirm={() => work.promise}
        onClose={onClose}
      />
    ),
    'Yes, delete permanently',
  ],
  [
    'destructive confirmation',
    (work, onClose) => (
      <DestructiveConfirmDialog
        title="Delete recording"
        facts={[]}
        explanation="Gone for good."
        confirmLabel="Delete recording"
        onConfirm={() => work.promise}
        onClose={onClose}
      />
    ),
    'Delete recording',
  ],
  [
    'form',
    (work, onClose) => (
      <FormDialog
        title="Add VM"
        fields={[{ name: 'name', label: 'Name', required: true }]}
        initialValues={{ name: 'WS-E-001' }}
        confirmLabel="Save"
        busyLabel="Saving…"
        onSubmit={() => work.promise}
        onClose={onClose}
      />
    ),
    'Save',
  ],
  [
    'drawer with an inline confirmation',
    (work, onClose) => <InlineConfirmation work={work} onClose={onClose} />,
    'Yes, delete permanently',
  ],
];

describe('a refused action keeps the focus inside its dialog', () => {
  it.each(dialogs)(
    '%s: focus waits on the dialog, lands on the failure, and Escape still closes',
    async (_name, draw, action) => {
      const work = deferred();
      const onClose = vi.fn();
      render(draw(work, onClose));
      const dialog = screen.getByRole('dialog');
      const button = screen.getByRole('button', { name: action });
      button.focus();
      await act(async () => {
        fireEvent.click(button);
      });
      expect(dialog.contains(document.activeElement)).toBe(true);
      await act(async () => {
        work.reject(new Error(REFUSAL));
        await work.promise.catch(() => undefined);
      });
      const alert = screen.getByRole('alert');
      expect(alert.textContent).toBe(REFUSAL);
      expect(document.activeElement).toBe(alert);
      expect(alert.tabIndex).toBe(-1);
      fireEvent.keyDown(document.activeElement as Element, { key: 'Escape' });
      expect(onClose).toHaveBeenCalledTimes(1);
    },
  );

  it.each([
    ['Tab', false, 'Close details'],
    ['Shift+Tab', true, 'Close details'],
  ])('%s from the failure line stays in the dialog', async (_key, shiftKey, expected) => {
    const work = deferred();
    render(<InlineConfirmation work={work} onClose={() => undefined} />);
    const button = screen.getByRole('button', { name: 'Yes, delete permanently' });
    button.focus();
    await act(async () => {
      fireEvent.click(button);
    });
    await act(async () => {
      work.reject(new Error(REFUSAL));
      await work.promise.catch(() => undefined);
    });
    fireEvent.keyDown(screen.getByRole('alert'), { key: 'Tab', shiftKey });
    expect(document.activeElement).toBe(screen.getByRole('button', { name: expected }));
  });

  it('a control that comes back after its work gets the focus back', async () => {
    function Retry() {
      const [running, setRunning] = useState(false);
      return (
        <Modal labelledBy="t" closable onDismiss={() => undefined}>
          <h2 id="t">Certificates</h2>
          <button type="button">Close</button>
          <button type="button" disabled={running} onClick={() => setRunning(true)}>
            Issue New
          </button>
          <button type="button" onClick={() => setRunning(false)}>
            Finish
          </button>
        </Modal>
      );
    }
    render(<Retry />);
    const issue = screen.getByRole('button', { name: 'Issue New' });
    issue.focus();
    await act(async () => {
      fireEvent.click(issue);
    });
    expect(document.activeElement).toBe(screen.getByRole('dialog'));
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: 'Finish' }));
    });
    expect(document.activeElement).toBe(issue);
  });
});
