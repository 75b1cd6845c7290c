// My Activity: the period's figures in full, the trend, the last seven days and every application.
import { useEffect, useState } from 'react';
import type { RequestClient } from '../../../core/request/service-call';
import { TrendDownIcon, TrendUpIcon } from '../../../core/views/icons';
import { loadCalendar, loadSummary } from '../api';
import { formatDuration, percentOf } from '../display-formats';
import { WorkspacePanel } from '../frame/workspace-panel';
import { AppTile, CategoryBar, PeriodChooser, SummaryFailure, SummaryPlaceholder } from './productivity-parts';
import {
  CATEGORIES,
  dayBars,
  DEFAULT_PERIOD,
  lastSevenDates,
  monthsOf,
  productivityTitle,
  trendPercent,
  trendText,
  type DayBar,
  type PeriodDays,
} from './productivity-rules';
import { useSummary } from './use-summary';
import './productivity.css';

const SHOWN_APPS = 5;

/** The trend once the summary of twice the period is in; none when it fails. */
function useTrend(client: RequestClient, days: number, totalN: number | null): number | null {
  const [trend, setTrend] = useState<number | null>(null);
  useEffect(() => {
    setTrend(null);
    if (totalN === null) return;
    const controller = new AbortController();
    loadSummary(client, days * 2, controller.signal).then(
      (longer) => {
        if (!controller.signal.aborted) setTrend(trendPercent(totalN, longer.totalSeconds));
      },
      () => undefined,
    );
    return () => controller.abort();
  }, [client, days, totalN]);
  return trend;
}

/** The last seven days' bars, or none when a month fails to load. */
function useSevenDays(client: RequestClient, round: number): DayBar[] | null {
  const [bars, setBars] = useState<DayBar[] | null>(null);
  useEffect(() => {
    const controller = new AbortController();
    const dates = lastSevenDates(Date.now());
    setBars(null);
    Promise.all(monthsOf(dates).map((m) => loadCalendar(client, m.year, m.month, controller.signal))).then(
      (months) => {
        if (!controller.signal.aborted) setBars(dayBars(dates, months.flat()));
      },
      () => undefined,
    );
    return () => controller.abort();
  }, [client, round]);
  return bars;
}

export function ProductivityDetail({ client }: { client: RequestClient }) {
  const [days, setDays] = useState<PeriodDays>(DEFAULT_PERIOD);
  const [allApps, setAllApps] = useState(false);
  const [round, setRound] = useState(0);
  const { summary, error, reload } = useSummary(client, days);
  const trend = useTrend(client, days, summary?.totalSeconds ?? null);
  const bars = useSevenDays(client, round);

  const refresh = () => {
    reload();
    setRound((n) => n + 1);
  };

  return (
    <WorkspacePanel
      title={productivityTitle(days)}
      className="ws-activity"
      aside={
        <PeriodChooser
          value={days}
          onChange={(next) => {
            setDays(next);
            setAllApps(false);
          }}
        />
      }
      menu={{ name: 'Productivity options', actions: [{ label: 'Refresh', run: refresh }] }}
    >
      {error !== null ? (
        <SummaryFailure text={error} onRetry={reload} />
      ) : summary === null ? (
        <SummaryPlaceholder />
      ) : (
        <>
          <div className="ws-activity__figures">
            <p className="ws-total ws-total--large">
              <strong>{formatDuration(summary.totalSeconds)}</strong> tracked
            </p>
            <p className="ws-activity__share">
              {percentOf(summary.productiveSeconds, summary.totalSeconds)}% productive
            </p>
            {trend !== null && (
              <p
                className={`ws-badge ws-trend ${trend > 0 ? 'ws-badge--green' : 'ws-badge--red'}`}
                title="Tracked time compared with the previous period"
              >
                {trend > 0 ? <TrendUpIcon /> : <TrendDownIcon />} {trendText(trend)}
              </p>
            )}
          </div>
          <CategoryBar summary={summary} />
          <ul className="ws-category-tiles">
            {CATEGORIES.map((category) => (
              <li key={category.key} className="ws-category-tile">
                <span className={`ws-legend__swatch ws-category--${category.role}`} aria-hidden="true" />
                <span className="ws-category-tile__label">{category.label}</span>
                <strong>{formatDuration(summary[category.key])}</strong>
                <span className="ws-muted">{percentOf(summary[category.key], summary.totalSeconds)}%</span>
              </li>
            ))}
          </ul>
          <TopApplications summary={summary} all={allApps} onToggle={() => setAllApps((was) => !was)} />
        </>
      )}
      {bars !== null && <SevenDays bars={bars} />}
    </WorkspacePanel>
  );
}

function SevenDays({ bars }: { bars: DayBar[] }) {
  return (
    <div className="ws-week">
      <h3 className="ws-subtitle">Last seven days</h3>
      <div className="ws-week__bars">
        {bars.map((bar) => {
          const label = `${bar.weekday}: ${formatDuration(bar.seconds)}`;
          return (
            <div key={`${bar.date.month}-${bar.date.day}`} className="ws-week__day" title={label}>
              <span
                className={`ws-week__bar${bar.today ? ' ws-week__bar--today' : ''}`}
                style={{ height: `${bar.height}%` }}
                role="img"
                aria-label={bar.today ? `${label} (today)` : label}
              />
              <span className="ws-week__label" aria-hidden="true">
                {bar.weekday}
              </span>
            </div>
          );
        })}
      </div>
      <span className="ws-badge ws-badge--green">Keep going!</span>
    </div>
  );
}

function TopApplications({
  summary,
  all,
  onToggle,
}: {
  summary: NonNullable<ReturnType<typeof useSummary>['summary']>;
  all: boolean;
  onToggle(): void;
}) {
  const apps = summary.topApplications;
  const largest = Math.max(1, ...apps.map((a) => a.totalSeconds));
  const shown = all ? apps : apps.slice(0, SHOWN_APPS);
  return (
    <div className="ws-top-apps">
      <h3 className="ws-subtitle">Top applications</h3>
      {apps.length === 0 ? (
        <p className="ws-muted">No application time recorded for this period yet.</p>
      ) : (
        <ul className="ws-apps">
          {shown.map((app, i) => (
            <li key={`${app.applicationName}-${i}`} className="ws-apps__row ws-apps__row--bar">
              <AppTile name={app.applicationName} />
              <span className="ws-apps__name">{app.applicationName}</span>
              <span className="ws-apps__bar" aria-hidden="true">
                <span style={{ width: `${(app.totalSeconds / largest) * 100}%` }} />
              </span>
              <span className="ws-apps__time">{formatDuration(app.totalSeconds)}</span>
            </li>
          ))}
        </ul>
      )}
      {apps.length > SHOWN_APPS && (
        <button type="button" className="vt-button" onClick={onToggle}>
          {all ? 'Show fewer' : 'View all apps'}
        </button>
      )}
    </div>
  );
}
