// The signed-in console: sidebar, top bar, banners and the page area. It
// exists only while signed in; mounting it starts the fleet load, the watch
// lists and the hub, and unmounting it stops them and empties every list.
import { Suspense, useCallback, useEffect, useMemo, useRef, useState, useSyncExternalStore } from 'react';
import { BreakNotices } from '../live-status/break-notices';
import { useBreakNotifier, useLiveStatus } from '../live-status/console-hub';
import { LiveStatusBanner } from '../live-status/live-status-banner';
import { allowedPages } from '../../core/permissions';
import type { OwnAccount } from '../../core/own-account';
import { InsightsPanel } from '../insights/insights-panel';
import { fleetKnowledge } from '../workstations/fleet-state';
import { useFleet } from '../workstations/fleet-store';
import { MachineListBanner } from './machine-list-banner';
import { correctedPage, useCurrentPage, type Navigation } from './navigation';
import { buildNotifications, panelBody } from './notifications';
import type { ShellServices } from './shell-services';
import { Sidebar } from './sidebar';
import { TopBar } from './top-bar';
import { useNarrowLayout } from './use-narrow-layout';
import { LoadingIndicator } from '../../core/views/loading-indicator';
import { useWatchLists } from './watch-lists';
import type { PageId } from '../pages/page-id';
import { PAGE_MANIFEST, pageRow } from '../pages/page-manifest';
import { ConsoleStoresProvider, type ConsoleStores } from '../signed-in/console-context';
import './shell.css';

interface Props {
  services: ShellServices;
  navigation: Navigation;
  account: OwnAccount | null;
  roleLabel(role: string): string;
  onSignOut(): Promise<void>;
}

export function ShellFrame({ services, navigation, account, roleLabel, onSignOut }: Props) {
  const { fleet, watch, hub, media } = services;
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

  const allowed = useMemo(() => allowedPages(PAGE_MANIFEST, role, lists.tabPermissions), [role, lists.tabPermissions]);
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
    [
      machines.machines,
      liveStatus,
      breaks.summaryByVm,
      lists.tamperLockouts,
      lists.maintenance,
      lists.pendingInstalls,
      lists.pendingTransfers,
    ],
  );
  const body = panelBody(machines.error, machines.loading, machines.machines.length, notifications);
  const statuses = useMemo(() => machines.machines.map((machine) => machine.status), [machines.machines]);
  const knowledge = fleetKnowledge(machines);
  const pageShown = page !== 'varneldns' || lists.varnelDnsEnabled;
  const { view: PageView, title } = pageRow(page);
  const tamperLockoutIds = useMemo(
    () => new Set(lists.tamperLockouts.map((entry) => entry.machineId)),
    [lists.tamperLockouts],
  );
  const maintenanceIds = useMemo(() => new Set(lists.maintenance.map((entry) => entry.machineId)), [lists.maintenance]);
  const refreshMachines = useCallback(() => fleet.reload(), [fleet]);
  const refreshWatchLists = useCallback(() => watch.refresh(), [watch]);
  const stores = useMemo<ConsoleStores>(
    () => ({
      fleet: machines,
      refreshMachines,
      tamperLockoutIds,
      maintenanceIds,
      refreshWatchLists,
      breaks: breaks.summaryByVm,
      account,
      role,
      archiver: media.archiver,
      archiveHost: media.host,
      openLiveView: services.openLiveView,
    }),
    [
      machines,
      refreshMachines,
      tamperLockoutIds,
      maintenanceIds,
      refreshWatchLists,
      breaks.summaryByVm,
      account,
      role,
      media,
      services.openLiveView,
    ],
  );

  return (
    <div
      className={`vt-shell${collapsed && !narrow ? ' vt-shell--collapsed' : ''}${narrow ? ' vt-shell--narrow' : ''}`}
    >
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
          fleet={knowledge}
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
          <MachineListBanner
            error={machines.error}
            loaded={machines.loaded}
            loading={machines.loading}
            onRetry={() => void fleet.reload()}
          />
        </div>
        <main className="vt-page" aria-label={title} data-page={page}>
          {pageShown && (
            <ConsoleStoresProvider value={stores}>
              {/* Keyed by page: switching pages discards the previous page's state. */}
              <Suspense key={page} fallback={<LoadingIndicator />}>
                <PageView title={title} search={search} choosePage={choose} />
              </Suspense>
            </ConsoleStoresProvider>
          )}
        </main>
      </div>
      {insightsOpen && <InsightsPanel machines={machines.machines} fleet={knowledge} onClose={closeInsights} />}
      <BreakNotices
        toasts={breaks.toasts}
        onDismiss={hub.breaks.dismiss}
        onHold={hub.breaks.hold}
        onRelease={hub.breaks.release}
      />
    </div>
  );
}
