// The installed-apps list: removed apps never appear, and the search keeps the
// apps whose name or publisher contains the trimmed text, ignoring case.
import type { InstalledApp } from './api';

export interface SearchableApp {
  app: InstalledApp;
  /** Name and publisher in lower case, computed once per list. */
  haystack: string;
}

/** The apps still installed, each ready to be searched. */
export function installedOnly(apps: readonly InstalledApp[]): SearchableApp[] {
  return apps
    .filter((app) => app.removedUtc === null)
    .map((app) => ({ app, haystack: `${app.name}\n${app.publisher ?? ''}`.toLowerCase() }));
}

export function searchApps(apps: readonly SearchableApp[], search: string): InstalledApp[] {
  const needle = search.trim().toLowerCase();
  const kept = needle === '' ? apps : apps.filter((entry) => entry.haystack.includes(needle));
  return kept.map((entry) => entry.app);
}
