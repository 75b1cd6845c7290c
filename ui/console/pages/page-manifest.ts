// Every console page, in sidebar order: who may open it, its address, its
// title, whether the top bar's search filters it, and its view. The shell,
// the routes and the permissions read this table and nothing else.
import { lazy } from 'react';
import { ALL_ROLES, MANAGERS, SUPER_ONLY, type PageAccess, type TabKey } from '../../core/permissions';
import type { ConsolePageView } from '../signed-in/console-page';
import type { PageId } from './page-id';
import { UnbuiltPage } from './unbuilt-page';

type PageModule = () => Promise<{ default: ConsolePageView }>;

export interface PageRow extends PageAccess<PageId> {
  /** The sidebar's label. */
  label: string;
  tab: TabKey | null;
  /** The address path; `routable: false` pages are reached only through the sidebar. */
  path: string;
  routable: boolean;
  /** The top bar's title and the page area's name. */
  title: string;
  /** Whether the top bar's search filters this page's list. */
  searchable: boolean;
  view: ConsolePageView;
  /** Loads the view's code; none for pages drawn by the shared unbuilt view. */
  load: PageModule | null;
}

type Row = Omit<PageRow, 'id' | 'path' | 'routable' | 'view' | 'load'> & {
  path?: string;
  routable?: boolean;
  view: Pick<PageRow, 'view' | 'load'>;
};

// Code of a page loads on its first draw, so nothing of it comes with the sign-in screen.
function built(load: PageModule): Pick<PageRow, 'view' | 'load'> {
  return { view: lazy(load), load };
}

const unbuilt: Pick<PageRow, 'view' | 'load'> = { view: UnbuiltPage, load: null };

const ROWS: { readonly [Id in PageId]: Row } = {
  dashboard: {
    label: 'Dashboard',
    title: 'Dashboard',
    tab: null,
    roles: MANAGERS,
    path: '/',
    searchable: true,
    view: built(() => import('../dashboard/dashboard-page')),
  },
  live: {
    label: 'Live Monitoring',
    title: 'Live Monitoring',
    tab: 'LiveMonitoring',
    roles: MANAGERS,
    searchable: false,
    view: built(() => import('../../live/monitoring/live-monitoring-page')),
  },
  vms: {
    label: 'Virtual Machines',
    title: 'Virtual Machines',
    tab: 'VirtualMachines',
    roles: SUPER_ONLY,
    searchable: true,
    view: built(() => import('../machines/machines-page')),
  },
  employees: {
    label: 'Employees',
    title: 'Employees',
    tab: 'Employees',
    roles: ALL_ROLES,
    searchable: true,
    view: unbuilt,
  },
  messages: { label: 'Messages', title: 'Messages', tab: null, roles: SUPER_ONLY, searchable: false, view: unbuilt },
  recordings: {
    label: 'Recordings',
    title: 'Recordings',
    tab: 'Recordings',
    roles: ALL_ROLES,
    searchable: true,
    view: built(() => import('../../media/recordings/recordings-page')),
  },
  screenshots: {
    label: 'Screenshots',
    title: 'Screenshots',
    tab: null,
    roles: ALL_ROLES,
    searchable: true,
    view: built(() => import('../../media/screenshots/screenshots-page')),
  },
  security: {
    label: 'Security Center',
    title: 'Security Center',
    tab: 'Security',
    roles: SUPER_ONLY,
    searchable: false,
    view: built(() => import('../../policies/security-center/security-center-page')),
  },
  logs: {
    label: 'Activity Logs',
    title: 'Activity Logs',
    tab: 'Logs',
    roles: ALL_ROLES,
    searchable: false,
    view: unbuilt,
  },
  analytics: {
    label: 'Analytics',
    title: 'Analytics',
    tab: 'Analytics',
    roles: ALL_ROLES,
    searchable: false,
    view: built(() => import('../../media/activity/analytics-page')),
  },
  admins: {
    label: 'Administrators',
    title: 'Administrators',
    tab: 'Administrators',
    roles: SUPER_ONLY,
    searchable: false,
    view: unbuilt,
  },
  policies: {
    label: 'Policies',
    title: 'Policies',
    tab: 'Policies',
    roles: MANAGERS,
    searchable: false,
    view: built(() => import('../../policies/monitoring/policies-page')),
  },
  // Reached only through the sidebar, and shown only while the service has the feature on.
  varneldns: {
    label: 'VarnelDNS',
    title: 'VarnelDNS',
    tab: null,
    roles: MANAGERS,
    routable: false,
    searchable: false,
    view: unbuilt,
  },
  settings: {
    label: 'Settings',
    title: 'Settings',
    tab: 'Settings',
    roles: SUPER_ONLY,
    searchable: false,
    view: unbuilt,
  },
};

export const PAGE_MANIFEST: readonly PageRow[] = (Object.keys(ROWS) as PageId[]).map((id) => {
  const { view, path, routable, ...row } = ROWS[id];
  return { id, ...row, path: path ?? `/${id}`, routable: routable ?? true, ...view };
});

const BY_ID = new Map(PAGE_MANIFEST.map((row) => [row.id, row]));

export function pageRow(id: PageId): PageRow {
  return BY_ID.get(id) as PageRow;
}

/** Loads every built page's code now, so that no later draw waits for it. */
export async function loadPageViews(): Promise<void> {
  await Promise.all(PAGE_MANIFEST.map((row) => row.load?.()));
}
