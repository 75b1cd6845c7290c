// The cached capability check: one request per page, shared by every view.
// A view keeps the set it received; forget() only affects views mounted later.
import { useEffect, useState } from 'react';
import { apiClient, type ApiClient } from './api-client';
import { fetchOwnCapabilities } from './permissions-api';

export interface CapabilitySet {
  loaded: boolean;
  has(id: string): boolean;
}

export const PENDING_CAPABILITIES: CapabilitySet = { loaded: false, has: () => false };

function loadedSet(ids: Iterable<string>): CapabilitySet {
  const set = new Set(ids);
  return { loaded: true, has: (id) => set.has(id) };
}

export interface CapabilityCache {
  /** The shared pending or finished set; a failure resolves to an empty set. */
  load(): Promise<CapabilitySet>;
  forget(): void;
}

export function createCapabilityCache(loader: () => Promise<readonly string[]>): CapabilityCache {
  let cached: Promise<CapabilitySet> | null = null;
  const load = (): Promise<CapabilitySet> => {
    if (cached) return cached;
    const attempt: Promise<CapabilitySet> = loader().then(loadedSet, () => {
      // Waiting views get nothing; the next view to mount asks again.
      if (cached === attempt) cached = null;
      return loadedSet([]);
    });
    cached = attempt;
    return attempt;
  };
  return {
    load,
    forget() {
      cached = null;
    },
  };
}

/** The cache for one client's session: a session that ends takes its grants along. */
export function createClientCapabilityCache(client: ApiClient): CapabilityCache {
  const cache = createCapabilityCache(() => fetchOwnCapabilities(client));
  client.subscribe(() => {
    if (client.getAccessToken() === null) cache.forget();
  });
  return cache;
}

export const capabilityCache: CapabilityCache = createClientCapabilityCache(apiClient);

export function forgetCapabilities(): void {
  capabilityCache.forget();
}

/** The capability check for a view: "no" until the set is known. */
export function useCapabilities(cache: CapabilityCache = capabilityCache): CapabilitySet {
  const [set, setSet] = useState<CapabilitySet>(PENDING_CAPABILITIES);
  useEffect(() => {
    let closed = false;
    void cache.load().then((loaded) => {
      if (!closed) setSet(loaded);
    });
    return () => {
      closed = true;
    };
  }, [cache]);
  return set;
}
