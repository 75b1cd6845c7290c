// The signed-in console: sidebar, top bar, banners and the page area. It
// exists only while signed in; mounting it starts the fleet load, the watch
// lists and the hub, and unmounting it stops them and empties every list.
import { Suspense, useCallback, useEffect, useMemo, useRef, useState, useSyncExternalStore } from 'react';
import { BreakNotices } from '../../core/hub/break-notices';
import { useBreakNotifier, useLiveStatus } from '../../core/hub/console-hub';
import { LiveStatusBanner } from '../../core/hub/live-status-banner';
import { allowedPages, type PageId } from '../../core/permissions';
import type { OwnAccount } from '../app/console-services';
import { InsightsPanel } from '../insights/insights-panel';
import { useFleet } from '../workstations/fleet-store';
import { MachineListBanner } from './machine-list-banner';
import { correctedPage, useCurrentPage, type Navigation } from './navigation';
import { buildNotifications, panelBody } from './notifications';
import { pageTitle } from './routes';
import type { ShellServices } from './shell-services';
import { Sidebar } from './sidebar';
import { TopBar } from './top-bar';
import { useNarrowLayout } from './use-narrow-layout';
import { PAGE_VIEWS } from './page-views';
import { LoadingIndicator } from '../../core/views/loading-indicator';
import { useWatchLists } from './watch-lists';
import './shell.css';

interface Props {
  services: ShellServices;
  navigation: Navigation;
  account: OwnAccount | null;
  roleLabel(role: string): string;
  onSignOut(): Promise<void>;
}

export function ShellFrame({ services, navigation, account, roleLabel, onSignOut }: Props) {
  const { fleet, watch, hub } = services;
  const page = useCurrentPage(navigation);
  const role = useSyncExternalStore(services.role.subscribe, services.role.getSnapshot);
  const machines = useFleet(fleet);
  const lists = useWatchLists(watch);
  const liveStatus = useLiveStatus(hub.link);
  const breaks = useBreakNotifier(hub.breaks);
  const narrow = useNarrowLayout();
  const [collapsed, setCollapsed] = useState(false);
  const [navigationOpen, setNavigationOpen] = useState(false);
  const [search, setSearch] = useState('');
  const [insightsOpen, setInsightsOpen] = useState(false);
  const insightsButton = useRef<HTMLButtonElement>(null);
  const toggleInsights = useCallback(() => setInsightsOpen((was) => !was), []);
  // Closing from inside the panel hands the focus back to the button that opened it.
  const closeInsights = useCallback(() => {
    setInsightsOpen(false);
    insightsButton.current?.focus();
  }, []);

  useEffect(() => {
    void fleet.reload();
    watch.start();
    hub.signIn();
    return () => {
      hub.signOut();
      watch.stop();
      fleet.clear();
    };
  }, [fleet, watch, hub]);

  const allowed = useMemo(() => allowedPages(role, lists.tabPermissions), [role, lists.tabPermissions]);
  useEffect(() => {
    const next = correctedPage(page, allowed);
    if (next) navigation.redirect(next);
  }, [page, allowed, navigation]);

  // Widening the window past the drawer's width closes the drawer.
  useEffect(() => {
    if (!narrow) setNavigationOpen(false);
  }, [narrow]);

  useEffect(() => {
    if (!navigationOpen) return;
    const key = (event: KeyboardEvent) => {
      if (event.key === 'Escape') setNavigationOpen(false);
    };
    document.addEventListener('keydown', key);
    return () => document.removeEventListener('keydown', key);
  }, [navigationOpen]);

  const choose = useCallback(
    (target: PageId) => {
      navigation.choose(target);
      setSearch('');
      setNavigationOpen(false);
    },
    [navigation],
  );

  const shownPages = useMemo(
    () => allowed.filter((id) => id !== 'varneldns' || lists.varnelDnsEnabled),
    [allowed, lists.varnelDnsEnabled],
  );

  const notifications = useMemo(
    () =>
      buildNotifications({
        machines: machines.machines,
        liveStatus,
        breaks: breaks.summaryByVm,
        tamperLockouts: lists.tamperLockouts,
        maintenance: lists.maintenance,
        pendingInstalls: lists.pendingInstalls,
        pendingTransfers: lists.pendingTransfers,
      }),
    // The lists one by one: a new posture or permission must not rebuild them over the whole fleet.
    [machines.machines, liveStatus, breaks.summaryByVm, lists.tamperLockouts, lists.maintenance, lists.pendingInstalls, lists.pendingTransfers],
  );
  const body = panelBody(machines.error, machines.loading, machines.machines.length, notifications);
  const statuses = useMemo(() => machines.machines.map((machine) => machine.status), [machines.machines]);
  const pageShown = page !== 'varneldns' || lists.varnelDnsEnabled;
  const PageView = pageShown ? PAGE_VIEWS[page] : undefined;
  const tamperLockoutIds = useMemo(
    () => new Set(lists.tamperLockouts.map((entry) => entry.virtualMachineId)),
    [lists.tamperLockouts],
  );
  const maintenanceIds = useMemo(
    () => new Set(lists.maintenance.map((entry) => entry.virtualMachineId)),
    [lists.maintenance],
  );
  const refreshMachines = useCallback(() => fleet.reload(), [fleet]);

  return (
    <div className={`vt-shell${collapsed && !narrow ? ' vt-shell--collapsed' : ''}${narrow ? ' vt-shell--narrow' : ''}`}>
      <Sidebar
        pages={shownPages}
        current={page}
        collapsed={collapsed}
        narrow={narrow}
        open={navigationOpen}
        account={account}
        roleLabel={roleLabel}
        onChoose={choose}
        onToggleCollapsed={() => setCollapsed((was) => !was)}
        onSignOut={onSignOut}
      />
      {narrow && navigationOpen && (
        <div className="vt-drawer-backdrop" data-testid="drawer-backdrop" onClick={() => setNavigationOpen(false)} />
      )}
      <div className="vt-shell__column">
        <TopBar
          page={page}
          narrow={narrow}
          navigationOpen={navigationOpen}
          onOpenNavigation={() => setNavigationOpen(true)}
          search={search}
          onSearch={setSearch}
          statuses={statuses}
          liveStatus={liveStatus}
          posture={lists.posture}
          notifications={notifications}
          panelBody={body}
          account={account}
          insightsOpen={insightsOpen}
          onToggleInsights={toggleInsights}
          insightsButton={insightsButton}
        />
        <div className="vt-banners">
          <LiveStatusBanner status={liveStatus} onReconnect={hub.reconnect} />
          <MachineListBanner error={machines.error} loading={machines.loading} onRetry={() => void fleet.reload()} />
        </div>
        <main className="vt-page" aria-label={pageTitle(page)} data-page={page}>
          {PageView ? (
            // Keyed by page: switching pages discards the previous page's state.
            <Suspense key={page} fallback={<LoadingIndicator />}>
              <PageView
                fleet={machines}
                search={search}
                refreshMachines={refreshMachines}
                tamperLockoutIds={tamperLockoutIds}
                maintenanceIds={maintenanceIds}
                breaks={breaks.summaryByVm}
                account={account}
                role={role}
                choosePage={choose}
              />
            </Suspense>
          ) : (
            pageShown && <h2 className="vt-page__heading">{pageTitle(page)}</h2>
          )}
        </main>
      </div>
      {insightsOpen && <InsightsPanel machines={machines.machines} onClose={closeInsights} />}
      <BreakNotices
        toasts={breaks.toasts}
        onDismiss={hub.breaks.dismiss}
        onHold={hub.breaks.hold}
        onRelease={hub.breaks.release}
      />
    </div>
  );
}
