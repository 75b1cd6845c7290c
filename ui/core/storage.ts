// Guarded access to the browser's key-value stores. A store that is missing or
// throws (private mode, disabled storage, quota) must never break the page:
// a write is skipped and a read yields "not set".

export interface KeyValueStore {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
}

export type StoreSource = () => KeyValueStore | null | undefined;

export interface GuardedStore {
  read(key: string): string | null;
  write(key: string, value: string): void;
  remove(key: string): void;
}

export function guardStore(source: StoreSource): GuardedStore {
  const store = (): KeyValueStore | null => {
    try {
      return source() ?? null;
    } catch {
      return null;
    }
  };
  return {
    read(key) {
      try {
        return store()?.getItem(key) ?? null;
      } catch {
        return null;
      }
    },
    write(key, value) {
      try {
        store()?.setItem(key, value);
      } catch {
        // skipped on purpose: the preference simply is not kept
      }
    },
    remove(key) {
      try {
        store()?.removeItem(key);
      } catch {
        // skipped on purpose
      }
    },
  };
}

/** The persisted preference store shared by all windows. */
export const preferences: GuardedStore = guardStore(() => globalThis.localStorage);

/** The window's session-lifetime store. */
export const sessionStore: GuardedStore = guardStore(() => globalThis.sessionStorage);

const HAD_SESSION_KEY = 'varnelpro.hadSession';

export function markHadSession(store: GuardedStore = preferences): void {
  store.write(HAD_SESSION_KEY, '1');
}

export function clearHadSession(store: GuardedStore = preferences): void {
  store.remove(HAD_SESSION_KEY);
}

export function hasHadSession(store: GuardedStore = preferences): boolean {
  return store.read(HAD_SESSION_KEY) === '1';
}
