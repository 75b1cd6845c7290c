// The overview's productivity card: a period's total, its categories and top applications.
import { useState } from 'react';
import type { RequestClient } from '../../../core/request/service-call';
import { formatDuration, percentOf } from '../display-formats';
import { WorkspacePanel } from '../frame/workspace-panel';
import {
  AppTile,
  CategoryBar,
  CategoryLegend,
  PeriodChooser,
  SummaryFailure,
  SummaryPlaceholder,
} from './productivity-parts';
import { DEFAULT_PERIOD, productivityTitle, type PeriodDays } from './productivity-rules';
import { useSummary } from './use-summary';
import './productivity.css';

export function ProductivityCard({ client, onSeeActivity }: { client: RequestClient; onSeeActivity(): void }) {
  const [days, setDays] = useState<PeriodDays>(DEFAULT_PERIOD);
  const { summary, error, reload } = useSummary(client, days);
  return (
    <WorkspacePanel
      title={productivityTitle(days)}
      className="ws-productivity"
      aside={<PeriodChooser value={days} onChange={setDays} />}
    >
      {error !== null ? (
        <SummaryFailure text={error} onRetry={reload} />
      ) : summary === null ? (
        <SummaryPlaceholder />
      ) : (
        <>
          <p className="ws-total">
            <strong>{formatDuration(summary.totalSeconds)}</strong> tracked
          </p>
          <p className="ws-muted">{percentOf(summary.productiveSeconds, summary.totalSeconds)}% productive</p>
          <CategoryBar summary={summary} />
          <CategoryLegend summary={summary} />
          {summary.topApplications.length > 0 && (
            <>
              <h3 className="ws-subtitle">Top applications</h3>
              <ul className="ws-apps">
                {summary.topApplications.slice(0, 5).map((app, i) => (
                  <li key={`${app.applicationName}-${i}`} className="ws-apps__row">
                    <AppTile name={app.applicationName} />
                    <span className="ws-apps__name">{app.applicationName}</span>
                    <span className="ws-apps__time">{formatDuration(app.totalSeconds)}</span>
                  </li>
                ))}
              </ul>
            </>
          )}
        </>
      )}
      <button type="button" className="vt-button" onClick={onSeeActivity}>
        See my activity
      </button>
    </WorkspacePanel>
  );
}
