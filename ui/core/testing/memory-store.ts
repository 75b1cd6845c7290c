// Key-value stores for tests: one in memory whose values the test reads back, and one that
// refuses every access as a browser with storage turned off does.
import { guardStore, type GuardedStore, type KeyValueStore } from '../storage';

export function memoryStore(initial: Record<string, string> = {}): {
  values: Map<string, string>;
  guarded: GuardedStore;
} {
  const values = new Map(Object.entries(initial));
  const store: KeyValueStore = {
    getItem: (key) => values.get(key) ?? null,
    setItem: (key, value) => void values.set(key, value),
    removeItem: (key) => void values.delete(key),
  };
  return { values, guarded: guardStore(() => store) };
}

export function refusingStore(): GuardedStore {
  const refuse = (): never => {
    throw new Error('storage is turned off');
  };
  return guardStore(() => ({ getItem: refuse, setItem: refuse, removeItem: refuse }));
}
