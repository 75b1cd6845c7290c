// Addresses of the console's pages, from the page manifest.
import { PAGE_MANIFEST, pageRow } from '../pages/page-manifest';
import type { PageId } from '../pages/page-id';

/** Pages an address can name. */
export const ROUTABLE_PAGES: readonly PageId[] = PAGE_MANIFEST.filter((row) => row.routable).map((row) => row.id);

export function pathForPage(page: PageId): string {
  return pageRow(page).path;
}

/** The first path segment when it names a routable page, else the Dashboard. */
export function pageForPath(pathname: string): PageId {
  const segment = pathname.replace(/^\/+/, '').split('/')[0] ?? '';
  return (ROUTABLE_PAGES as readonly string[]).includes(segment) ? (segment as PageId) : 'dashboard';
}
