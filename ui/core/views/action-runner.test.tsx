import { act, renderHook } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { useActionRunner } from './action-runner';

function deferred() {
  let resolve!: () => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<void>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

describe('action runner', () => {
  it.each([
    ['success with a notice', () => Promise.resolve(), 'Saved.', { error: null, notice: 'Saved.', result: true }],
    ['success without a notice', () => Promise.resolve(), undefined, { error: null, notice: null, result: true }],
    [
      'a failure with a message',
      () => Promise.reject(new Error('Name taken.')),
      'Saved.',
      { error: 'Name taken.', notice: null, result: false },
    ],
    [
      'a failure without a message',
      () => Promise.reject(new Error('')),
      'Saved.',
      { error: 'Something went wrong.', notice: null, result: false },
    ],
    [
      'a failure that is not an error',
      () => Promise.reject({ status: 500 }),
      'Saved.',
      { error: 'Something went wrong.', notice: null, result: false },
    ],
  ])('%s', async (_name, action, notice, expected) => {
    const { result } = renderHook(() => useActionRunner());
    let outcome: boolean | undefined;
    await act(async () => {
      outcome = await result.current.run(action, notice);
    });
    expect({ error: result.current.error, notice: result.current.notice, result: outcome }).toEqual(expected);
    expect(result.current.busy).toBe(false);
  });

  it.each([
    ['a failure without a message gets the own text', new Error(''), 'Could not save.'],
    ['a failure that is not an error gets the own text', { status: 500 }, 'Could not save.'],
    ['a failure with a message keeps it', new Error('Name taken.'), 'Name taken.'],
  ])('with a text of its own, %s', async (_name, failure, text) => {
    const { result } = renderHook(() => useActionRunner('Could not save.'));
    await act(async () => {
      await result.current.run(() => Promise.reject(failure));
    });
    expect(result.current.error).toBe(text);
  });

  it('is busy while running, clears the old error and notice, and runs one action at a time', async () => {
    const { result } = renderHook(() => useActionRunner());
    act(() => {
      result.current.setError('old error');
      result.current.setNotice('old notice');
    });
    const first = deferred();
    let second = 0;
    let started!: Promise<boolean>;
    act(() => {
      started = result.current.run(() => first.promise, 'Done.');
    });
    expect(result.current.busy).toBe(true);
    expect(result.current.error).toBeNull();
    expect(result.current.notice).toBeNull();
    let ignored: boolean | undefined;
    await act(async () => {
      ignored = await result.current.run(async () => {
        second++;
      });
    });
    expect(ignored).toBe(false);
    expect(second).toBe(0);
    await act(async () => {
      first.resolve();
      await started;
    });
    expect(result.current.busy).toBe(false);
    expect(result.current.notice).toBe('Done.');
  });
});
