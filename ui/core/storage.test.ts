import { describe, expect, it } from 'vitest';
import { clearHadSession, guardStore, hasHadSession, markHadSession, type KeyValueStore } from './storage';

class MemoryStore implements KeyValueStore {
  readonly map = new Map<string, string>();
  getItem(key: string) {
    return this.map.get(key) ?? null;
  }
  setItem(key: string, value: string) {
    this.map.set(key, value);
  }
  removeItem(key: string) {
    this.map.delete(key);
  }
}

const throwing: KeyValueStore = {
  getItem() {
    throw new DOMException('denied', 'SecurityError');
  },
  setItem() {
    throw new DOMException('full', 'QuotaExceededError');
  },
  removeItem() {
    throw new DOMException('denied', 'SecurityError');
  },
};

describe('hadSession flag', () => {
  it('is set to "1", read back and cleared', () => {
    const memory = new MemoryStore();
    const store = guardStore(() => memory);
    expect(hasHadSession(store)).toBe(false);
    markHadSession(store);
    expect(memory.map.get('varnelpro.hadSession')).toBe('1');
    expect(hasHadSession(store)).toBe(true);
    clearHadSession(store);
    expect(memory.map.has('varnelpro.hadSession')).toBe(false);
    expect(hasHadSession(store)).toBe(false);
  });

  it('only the value "1" counts as set', () => {
    const memory = new MemoryStore();
    memory.setItem('varnelpro.hadSession', 'true');
    expect(hasHadSession(guardStore(() => memory))).toBe(false);
  });

  it.each([
    ['a store whose every call throws', () => throwing],
    ['a missing store', () => null],
    [
      'a store whose lookup throws',
      () => {
        throw new DOMException('denied', 'SecurityError');
      },
    ],
  ])('with %s writes are skipped and reads yield not set', (_name, source) => {
    const store = guardStore(source as () => KeyValueStore | null);
    expect(() => markHadSession(store)).not.toThrow();
    expect(hasHadSession(store)).toBe(false);
    expect(() => clearHadSession(store)).not.toThrow();
    expect(store.read('anything')).toBeNull();
  });
});
