// The view of each console page that has one. Pages load on first use, so the
// console's first draw does not wait for every page's code.
import { lazy } from 'react';
import type { PageId } from '../../core/permissions';
import type { ConsolePageView } from './console-page';

type PageModule = () => Promise<{ default: ConsolePageView }>;

const PAGE_MODULES: Partial<Record<PageId, PageModule>> = {
  dashboard: () => import('../dashboard/dashboard-page'),
  vms: () => import('../machines/machines-page'),
  recordings: () => import('../../media/recordings/recordings-page'),
  screenshots: () => import('../../media/screenshots/screenshots-page'),
};

export const PAGE_VIEWS: Partial<Record<PageId, ConsolePageView>> = Object.fromEntries(
  Object.entries(PAGE_MODULES).map(([page, load]) => [page, lazy(load)]),
);

/** Loads every page's code now, so that no later draw waits for it. */
export async function loadPageViews(): Promise<void> {
  await Promise.all(Object.values(PAGE_MODULES).map((load) => load()));
}
