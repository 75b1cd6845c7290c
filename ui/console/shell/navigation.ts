// The current page and the window's address and history. The page outlives a
// sign-out within one window, so this lives beside the session, not in the frame.
import { useSyncExternalStore } from 'react';
import type { PageId } from '../pages/page-id';
import { createObservableStore } from '../../core/observable-store';
import { pageForPath, pathForPage } from './routes';

/** The parts of the window the navigation uses. */
export interface AddressBar {
  pathname(): string;
  push(path: string): void;
  replace(path: string): void;
  /** Back and forward; returns the unsubscribe. */
  onPop(listener: () => void): () => void;
}

export function windowAddressBar(win: Window = window): AddressBar {
  return {
    pathname: () => win.location.pathname,
    push: (path) => win.history.pushState(null, '', path),
    replace: (path) => win.history.replaceState(null, '', path),
    onPop: (listener) => {
      win.addEventListener('popstate', listener);
      return () => win.removeEventListener('popstate', listener);
    },
  };
}

export interface Navigation {
  subscribe(listener: () => void): () => void;
  getSnapshot(): PageId;
  /** The sidebar's choice: a new history entry unless the address already names the page. */
  choose(page: PageId): void;
  /** Any other change (the allowed-pages rule): the current entry is replaced. */
  redirect(page: PageId): void;
  /** Stops following back and forward. */
  dispose(): void;
}

export function createNavigation(address: AddressBar): Navigation {
  const page = createObservableStore<PageId>(pageForPath(address.pathname()));
  const set = page.set;
  const names = (target: PageId) => {
    const path = address.pathname();
    return path === pathForPage(target) || pageForPath(path) === target;
  };
  const unsubscribe = address.onPop(() => set(pageForPath(address.pathname())));

  return {
    subscribe: page.subscribe,
    getSnapshot: page.getSnapshot,
    choose(target) {
      set(target);
      if (!names(target)) address.push(pathForPage(target));
    },
    redirect(target) {
      set(target);
      if (!names(target)) address.replace(pathForPage(target));
    },
    dispose: unsubscribe,
  };
}

export function useCurrentPage(navigation: Navigation): PageId {
  return useSyncExternalStore(navigation.subscribe, navigation.getSnapshot);
}

/** The page to switch to when the current one is not allowed, or none. */
export function correctedPage(current: PageId, allowed: readonly PageId[]): PageId | null {
  if (allowed.length === 0 || allowed.includes(current)) return null;
  return allowed[0] ?? null;
}
