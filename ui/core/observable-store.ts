// A value that views and services observe: the shape React's
// useSyncExternalStore reads. The snapshot keeps its identity until a new value
// is set, so a view re-renders only when something changed.

export interface ObservableStore<T> {
  subscribe(listener: () => void): () => void;
  getSnapshot(): T;
  /** Replaces the value; an equal value keeps the old snapshot and tells no one. */
  set(next: T): void;
  update(change: (current: T) => T): void;
}

/** Two values count as the same by `same` (identity unless told otherwise). */
export function createObservableStore<T>(initial: T, same: (a: T, b: T) => boolean = Object.is): ObservableStore<T> {
  let value = initial;
  const listeners = new Set<() => void>();

  const set = (next: T): void => {
    if (same(value, next)) return;
    value = next;
    // A listener that unsubscribes another while being told must not skip it.
    for (const listener of [...listeners]) listener();
  };

  return {
    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
    getSnapshot: () => value,
    set,
    update: (change) => set(change(value)),
  };
}

/** Two records with the same members (by identity): for stores patched a few members at a time. */
export function sameMembers<T extends object>(a: T, b: T): boolean {
  if (a === b) return true;
  const keys = Object.keys(a) as Array<keyof T>;
  if (keys.length !== Object.keys(b).length) return false;
  return keys.every((key) => Object.prototype.hasOwnProperty.call(b, key) && Object.is(a[key], b[key]));
}
