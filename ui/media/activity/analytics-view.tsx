// The Analytics page: the productivity split and top applications of the fleet or
// one machine over a period, and the rules that decide the split.
import { useMemo, useState } from 'react';
import { canManage } from '../../core/permissions';
import { LoadingIndicator } from '../../core/views/loading-indicator';
import type { Workstation } from '../../console/workstations/workstation';
import type { Client } from './api';
import { AnalyticsFigures } from './analytics-figures';
import { CategoryRulesCard } from './category-rules-card';
import { INITIAL_PERIOD, PERIODS, type PeriodId } from './periods';
import { useSummary } from './use-summary';
import { FailureLine } from '../../core/views/failure-line';
import './activity.css';

export interface AnalyticsViewProps {
  client: Client;
  machines: readonly Workstation[];
  role: string | null;
  now?: () => Date;
}

const systemNow = () => new Date();

/** "{employee} · {machine name}", or the machine name alone. */
export function scopeLabel(machine: Pick<Workstation, 'employee' | 'vm'>): string {
  return machine.employee ? `${machine.employee} · ${machine.vm}` : machine.vm;
}

export function AnalyticsView({ client, machines, role, now = systemNow }: AnalyticsViewProps) {
  const [scope, setScope] = useState('');
  const [period, setPeriod] = useState<PeriodId>(INITIAL_PERIOD);
  const [rulesVersion, setRulesVersion] = useState(0);
  const load = useSummary(client, scope || null, period, rulesVersion, now);
  const options = useMemo(() => machines.map((m) => ({ id: m.id, label: scopeLabel(m) })), [machines]);

  let body;
  if (load.kind === 'loading') body = <LoadingIndicator text="Loading analytics…" />;
  else if (load.kind === 'failed') body = <FailureLine text={load.message} />;
  else if (load.summary.totalSeconds === 0)
    body = (
      <div className="vt-analytics-empty vt-glass">
        <p className="vt-analytics-empty__title">No activity recorded for this period</p>
        <p className="vt-analytics-empty__text">
          These figures are aggregated from the activity samples the agent reports. Once a monitored machine with
          activity logging enabled has reported for this window, its productivity split and time-per-application appear
          here.
        </p>
      </div>
    );
  else body = <AnalyticsFigures summary={load.summary} />;

  return (
    <div className="vt-analytics">
      <div className="vt-analytics__toolbar">
        <select
          className="vt-input vt-analytics__scope"
          aria-label="Show analytics for"
          value={scope}
          onChange={(e) => setScope(e.target.value)}
        >
          <option value="">All employees</option>
          {options.map((o) => (
            <option key={o.id} value={o.id}>
              {o.label}
            </option>
          ))}
        </select>
        <div className="vt-segments" role="group" aria-label="Period">
          {PERIODS.map((p) => (
            <button
              key={p.id}
              type="button"
              className={`vt-segments__item${p.id === period ? ' vt-segments__item--current' : ''}`}
              aria-pressed={p.id === period}
              onClick={() => setPeriod(p.id)}
            >
              {p.label}
            </button>
          ))}
        </div>
      </div>
      <div className="vt-analytics__summary" aria-busy={load.kind === 'loading' || undefined}>
        {body}
      </div>
      <CategoryRulesCard
        client={client}
        canChange={canManage(role)}
        onRulesChanged={() => setRulesVersion((v) => v + 1)}
      />
    </div>
  );
}
