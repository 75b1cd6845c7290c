// The `software` tab of a workstation's details panel: installs held for a
// decision, what was installed or removed today, and the installed apps.
import { memo, useCallback, useEffect, useMemo, useState, type ChangeEvent } from 'react';
import { errorMessage } from '../../core/api-error';
import type { RequestClient } from '../../core/request/service-call';
import { FailureLine } from '../../core/views/failure-line';
import { CheckIcon, CloseIcon } from '../../core/views/icons';
import { Pager } from '../../core/views/pager';
import { browserImageUrls, type ImageUrls } from '../../media/screenshots/screenshot-services';
import {
  APPROVE_INSTALL_FAILED,
  DAILY_FAILED,
  DENY_INSTALL_FAILED,
  INSTALLS_FAILED,
  SOFTWARE_FAILED,
  decideInstall,
  fetchDailyReport,
  fetchInstalledApps,
  fetchPendingInstalls,
  type DailySoftwareReport,
  type InstallRequest,
  type InstalledApp,
} from './api';
import { isNewApp } from './approval-texts';
import { WaitingSection } from './waiting-section';
import { WhoLine } from './who-line';
import { installedOnly, searchApps } from './installed-app-search';
import { StatusChip } from './status-chip';
import { useHeldRequests } from './use-held-requests';
import './approvals.css';

export interface MachineSoftwareTabProps {
  machineId: string;
  /** SuperAdministrator or Administrator: may change what the tab shows. */
  canManage: boolean;
  client: RequestClient;
  imageUrls?: ImageUrls;
  now?: () => Date;
}

const systemNow = () => new Date();

/** Rows of installed apps drawn at once: a long list is paged, so a search draws little. */
export const APPS_PAGE_SIZE = 100;

const AppRow = memo(function AppRow({ app, isNew }: { app: InstalledApp; isNew: boolean }) {
  return (
    <li className="vt-apps__row">
      <bdi className="vt-apps__name">{app.name}</bdi>
      {isNew && <StatusChip label="new" colour="green" />}
      <bdi className="vt-apps__publisher">{app.publisher ?? ''}</bdi>
      <bdi className="vt-apps__version">{app.version ?? ''}</bdi>
    </li>
  );
});

function DailyReport({ report }: { report: DailySoftwareReport }) {
  if (report.installed.length === 0 && report.removed.length === 0)
    return <p className="vt-held__empty">Nothing was installed or removed today.</p>;
  return (
    <ul className="vt-daily">
      {report.installed.map((app, i) => (
        <li key={`i${i}`} className="vt-daily__row">
          <span className="vt-daily__mark vt-daily__mark--installed">
            <CheckIcon size={14} />
          </span>
          <span className="vt-daily__what">
            <bdi className="vt-daily__name">{app.name}</bdi>
            <span className="vt-daily__facts">{[app.publisher, app.version].filter(Boolean).join(' · ')}</span>
          </span>
          <StatusChip label="installed" colour="green" />
        </li>
      ))}
      {report.removed.map((app, i) => (
        <li key={`r${i}`} className="vt-daily__row">
          <span className="vt-daily__mark vt-daily__mark--removed">
            <CloseIcon size={14} />
          </span>
          <span className="vt-daily__what">
            <bdi>{app.name}</bdi>
            <span className="vt-daily__facts">{app.publisher ?? ''}</span>
          </span>
          <StatusChip label="removed" colour="red" />
        </li>
      ))}
    </ul>
  );
}

export function MachineSoftwareTab({
  machineId,
  canManage,
  client,
  imageUrls = browserImageUrls,
  now = systemNow,
}: MachineSoftwareTabProps) {
  const [failure, setFailure] = useState<string | null>(null);
  const [apps, setApps] = useState<InstalledApp[] | null>(null);
  const [report, setReport] = useState<DailySoftwareReport | null>(null);
  const [search, setSearch] = useState('');
  const [page, setPage] = useState(1);

  const installs = useHeldRequests<InstallRequest>({
    listKey: machineId,
    load: (signal) => fetchPendingInstalls(client, machineId, signal),
    decide: async (item, decision) => {
      await decideInstall(client, item.id, decision);
      return null;
    },
    decisionFailed: (decision) => (decision === 'approve' ? APPROVE_INSTALL_FAILED : DENY_INSTALL_FAILED),
    loadFailed: INSTALLS_FAILED,
    showFailure: setFailure,
  });

  useEffect(() => {
    const controller = new AbortController();
    setApps(null);
    setReport(null);
    const failed = (fallback: string) => (error: unknown) => {
      if (!controller.signal.aborted) setFailure(errorMessage(error, fallback));
    };
    fetchInstalledApps(client, machineId, controller.signal).then(setApps, failed(SOFTWARE_FAILED));
    fetchDailyReport(client, machineId, controller.signal).then(setReport, failed(DAILY_FAILED));
    return () => controller.abort();
  }, [client, machineId]);

  const searchable = useMemo(() => (apps === null ? null : installedOnly(apps)), [apps]);
  const shown = useMemo(() => (searchable === null ? [] : searchApps(searchable, search)), [searchable, search]);
  const [at] = useState(now);
  const onSearch = useCallback((e: ChangeEvent<HTMLInputElement>) => {
    setSearch(e.target.value);
    setPage(1);
  }, []);
  const pageRows = shown.slice((page - 1) * APPS_PAGE_SIZE, page * APPS_PAGE_SIZE);

  return (
    <div className="vt-drawer__tab-body vt-held">
      <FailureLine text={failure} />
      <WaitingSection
        headingId="vt-software-waiting"
        items={installs.items}
        held={installs}
        empty="No installs are waiting. New installs on this computer will appear here."
        titleOf={(r) => r.processName}
        snapshotDescription="What was being installed"
        client={client}
        imageUrls={imageUrls}
        canDecide={canManage}
        lines={(r) => (
          <>
            {r.publisher && (
              <p className="vt-held__line">
                Publisher: <bdi>{r.publisher}</bdi>
              </p>
            )}
            {r.filePath && (
              <p className="vt-held__line vt-held__path">
                <bdi>{r.filePath}</bdi>
              </p>
            )}
            <WhoLine request={r} />
          </>
        )}
      />

      <section className="vt-held__section" aria-labelledby="vt-software-daily">
        <h3 id="vt-software-daily" className="vt-held__heading vt-held__heading--blue">
          {report ? `Installed & removed on ${report.date}` : 'Installed & removed today'}
        </h3>
        {report === null ? <p className="vt-held__empty">Loading…</p> : <DailyReport report={report} />}
      </section>

      <section className="vt-held__section" aria-labelledby="vt-software-apps">
        <h3 id="vt-software-apps" className="vt-held__heading">
          {searchable === null ? 'Installed apps' : `Installed apps (${searchable.length})`}
        </h3>
        <input
          type="search"
          className="vt-apps__search"
          placeholder="Search installed apps…"
          aria-label="Search installed apps"
          value={search}
          onChange={onSearch}
        />
        {searchable === null ? (
          <p className="vt-held__empty">Loading…</p>
        ) : shown.length === 0 ? (
          <p className="vt-held__empty">
            {searchable.length === 0
              ? 'No installed apps reported yet. The agent reports them within a few minutes of coming online.'
              : 'No apps match your search.'}
          </p>
        ) : (
          <>
            <ul className="vt-apps" aria-label="Installed apps">
              {pageRows.map((app) => (
                <AppRow key={app.id} app={app} isNew={isNewApp(app, at)} />
              ))}
            </ul>
            <Pager
              page={page}
              pageSize={APPS_PAGE_SIZE}
              total={shown.length}
              noun="installed apps"
              position="bottom"
              onPageChange={setPage}
            />
          </>
        )}
      </section>
    </div>
  );
}
