// The view of each console page that has one. Pages load on first use, so the
// console's first draw does not wait for every page's code.
import { lazy } from 'react';
import type { PageId } from '../../core/permissions';
import type { ConsolePageView } from './console-page';

export const PAGE_VIEWS: Partial<Record<PageId, ConsolePageView>> = {
  dashboard: lazy(() => import('../dashboard/dashboard-page')),
  vms: lazy(() => import('../machines/machines-page')),
  recordings: lazy(() => import('../../media/recordings/recordings-page')),
  screenshots: lazy(() => import('../../media/screenshots/screenshots-page')),
};
