// Addresses of the console's pages and the titles the top bar shows.
import type { PageId } from '../../core/permissions';

/** Pages an address can name. VarnelDNS is reached only through the sidebar. */
export const ROUTABLE_PAGES: readonly PageId[] = [
  'dashboard',
  'live',
  'vms',
  'employees',
  'messages',
  'recordings',
  'screenshots',
  'security',
  'logs',
  'analytics',
  'admins',
  'policies',
  'settings',
];

export function pathForPage(page: PageId): string {
  return page === 'dashboard' ? '/' : `/${page}`;
}

/** The first path segment when it names a routable page, else the Dashboard. */
export function pageForPath(pathname: string): PageId {
  const segment = pathname.replace(/^\/+/, '').split('/')[0] ?? '';
  return (ROUTABLE_PAGES as readonly string[]).includes(segment) ? (segment as PageId) : 'dashboard';
}

const TITLES: Partial<Record<PageId, string>> = {
  dashboard: 'Dashboard',
  live: 'Live Monitoring',
  vms: 'Virtual Machines',
  employees: 'Employees',
  security: 'Security Center',
  logs: 'Activity Logs',
  analytics: 'Analytics',
  admins: 'Administrators',
  settings: 'Settings',
};

/** Pages outside the map show their id. */
export function pageTitle(page: PageId): string {
  return TITLES[page] ?? page;
}

/** The pages whose lists the top bar's search filters. */
export function searchEnabled(page: PageId): boolean {
  return page === 'dashboard' || page === 'vms' || page === 'employees';
}
