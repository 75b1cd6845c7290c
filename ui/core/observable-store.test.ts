import { describe, expect, it } from 'vitest';
import { createObservableStore, sameMembers } from './observable-store';

function watched<T>(initial: T, same?: (a: T, b: T) => boolean) {
  const store = createObservableStore(initial, same);
  let told = 0;
  const stop = store.subscribe(() => told++);
  return { store, told: () => told, stop };
}

describe('an observable store', () => {
  it.each([
    ['a new value', 1, 2, 1],
    ['the same value', 1, 1, 0],
    ['NaN again', Number.NaN, Number.NaN, 0],
    ['null after a text', 'a' as string | null, null, 1],
  ])('setting %s tells the listeners %i time(s)', (_name, initial, next, expected) => {
    const { store, told } = watched<unknown>(initial);
    store.set(next);
    expect(told()).toBe(expected);
    expect(store.getSnapshot()).toBe(expected === 0 ? initial : next);
  });

  it('keeps the snapshot identity until the value changes', () => {
    const first = { count: 1 };
    const { store } = watched(first);
    expect(store.getSnapshot()).toBe(store.getSnapshot());
    store.update((current) => current);
    expect(store.getSnapshot()).toBe(first);
    store.update((current) => ({ count: current.count + 1 }));
    expect(store.getSnapshot()).toEqual({ count: 2 });
    expect(store.getSnapshot()).not.toBe(first);
  });

  it('with member comparison an equal patch keeps the old snapshot', () => {
    const first = { folder: 'a', saved: 1 };
    const { store, told } = watched(first, sameMembers);
    store.update((current) => ({ ...current, saved: 1 }));
    expect([store.getSnapshot(), told()]).toEqual([first, 0]);
    store.update((current) => ({ ...current, saved: 2 }));
    expect([store.getSnapshot(), told()]).toEqual([{ folder: 'a', saved: 2 }, 1]);
  });

  it('stops telling a listener that unsubscribed, and one unsubscribing another skips no one', () => {
    const store = createObservableStore(0);
    const heard: string[] = [];
    let stopSecond = () => undefined as unknown;
    store.subscribe(() => {
      heard.push('first');
      stopSecond();
    });
    stopSecond = store.subscribe(() => heard.push('second'));
    store.set(1);
    store.set(2);
    expect(heard).toEqual(['first', 'second', 'first']);
  });
});

describe('comparing members', () => {
  it.each([
    [{ a: 1, b: 'x' }, { a: 1, b: 'x' }, true],
    [{ a: 1 }, { a: 2 }, false],
    [{ a: 1 }, { a: 1, b: 2 }, false],
    [{ a: 1, b: undefined }, { a: 1, c: undefined }, false],
    [{ list: [] }, { list: [] }, false],
  ])('%j and %j: %s', (a, b, expected) => {
    expect(sameMembers<object>(a, b)).toBe(expected);
  });
});
