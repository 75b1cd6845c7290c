// The Dashboard: greeting, four figures, the account and activity panels, the
// machines needing attention, every machine as a card, and the fleet insights.
import { useEffect, useMemo, useState, type CSSProperties, type ReactNode } from 'react';
import { roleColourVar, roleInkVar, roleSoftVar, type ColourRole } from '../../core/colour-roles';
import { plainText } from '../../core/format/names-in-text';
import { formatInstant } from '../../core/local-date-time';
import { Avatar } from '../../core/views/avatar';
import { CountingNumber } from '../../core/views/counting-number';
import { Name, RunningText } from '../../core/views/name';
import type { ConsolePageProps } from '../signed-in/console-page';
import type { ConsoleStores } from '../signed-in/console-context';
import { countFleet, fleetInsights, type Insight } from '../insights/fleet-insights';
import {
  fleetKnowledge,
  FLEET_NOT_LOADED,
  knownHealth,
  NOTHING_KNOWN_TO_REPORT,
  UNKNOWN_FIGURE,
} from '../workstations/fleet-state';
import { dashboardHealth, toneColour } from '../workstations/health';
import { statusColour, statusLabel } from '../workstations/workstation';
import type { ActivitySummary } from './api';
import {
  activityBars,
  attentionFootnote,
  attentionMachines,
  calmAttentionLine,
  connectedFootnote,
  durationText,
  firstName,
  formatUptime,
  greetingLine,
  intelligencePill,
  noMatchLine,
  peopleFootnote,
  productiveShare,
  resultLine,
  uptimePercent,
  uptimeTrend,
} from './figures';
import { MachineGrid } from './machine-grid';
import { filterMachines, searchIndex } from './search';
import './dashboard.css';

export type SummaryLoader = (signal: AbortSignal) => Promise<ActivitySummary>;

type Props = Pick<ConsoleStores, 'fleet' | 'account' | 'openLiveView'> &
  Pick<ConsolePageProps, 'search'> & {
    loadSummary: SummaryLoader;
    /** The clock, for the greeting's date. */
    now?: () => Date;
  };

function pillStyle(colour: ColourRole): CSSProperties {
  return { '--pill-colour': roleColourVar(colour), '--pill-soft': roleSoftVar(colour) } as CSSProperties;
}

export function Pill({ label, colour, kind }: { label: string; colour: ColourRole; kind: string }) {
  return (
    <span className="status-pill vt-dash-pill" style={pillStyle(colour)} data-pill={kind} data-colour={colour}>
      <span className="status-pill__dot" aria-hidden="true" />
      {label}
    </span>
  );
}

function FigureCard({
  title,
  kind,
  children,
  footnote,
  trend,
}: {
  title: string;
  kind: string;
  children: ReactNode;
  footnote: string;
  trend?: ReactNode;
}) {
  return (
    <section className="vt-dash-figure vt-glass" aria-label={title} data-figure={kind}>
      <h3 className="vt-dash-figure__title">{title}</h3>
      <div className="vt-dash-figure__value">{children}</div>
      <div className="vt-dash-figure__foot">
        <span>{footnote}</span>
        {trend}
      </div>
    </section>
  );
}

export function InsightList({ insights, className }: { insights: readonly Insight[]; className: string }) {
  return (
    <ul className={className}>
      {insights.map((insight) => (
        <li
          key={plainText(insight.text)}
          className="vt-insight"
          style={{ '--insight-colour': roleColourVar(insight.colour) } as CSSProperties}
          data-colour={insight.colour}
        >
          <span className="vt-insight__mark" aria-hidden="true" />
          <span>
            <RunningText text={insight.text} />
          </span>
        </li>
      ))}
    </ul>
  );
}

const RING_RADIUS = 46;
const RING_LENGTH = 2 * Math.PI * RING_RADIUS;

export function DashboardView({ fleet, search, account, loadSummary, openLiveView, now = () => new Date() }: Props) {
  const machines = fleet.machines;
  const known = fleetKnowledge(fleet) !== 'unknown';
  const counts = useMemo(() => countFleet(machines), [machines]);
  const statuses = useMemo(() => machines.map((machine) => machine.status), [machines]);
  const insights = useMemo(() => fleetInsights(counts), [counts]);
  const attention = useMemo(() => attentionMachines(machines), [machines]);
  const index = useMemo(() => searchIndex(machines), [machines]);
  const shown = useMemo(() => filterMachines(index, search), [index, search]);
  const [summary, setSummary] = useState<ActivitySummary | null>(null);

  useEffect(() => {
    const controller = new AbortController();
    loadSummary(controller.signal).then(
      (loaded) => {
        if (!controller.signal.aborted) setSummary(loaded);
      },
      // A failed summary leaves its panels at "—" and "no data".
      () => undefined,
    );
    return () => controller.abort();
  }, [loadSummary]);

  const connected = counts.byStatus.connected;
  const total = counts.total;
  const uptime = uptimePercent(connected, total);
  const trend = uptimeTrend(connected, total);
  const health = knownHealth(statuses, fleetKnowledge(fleet), dashboardHealth);
  const intelligence = intelligencePill(counts, statuses, fleetKnowledge(fleet));
  // A figure counted over machines shows a dash, not a zero, while none are known.
  const figure = (value: ReactNode) => (known ? value : UNKNOWN_FIGURE);
  const share = productiveShare(summary);
  const bars = activityBars(summary);
  const searchText = search.trim();
  const lastLogin = account?.lastLoginUtc ? formatInstant(account.lastLoginUtc) : null;

  return (
    <div className="vt-dashboard">
      <header className="vt-dash-greeting">
        <div>
          <h2 className="vt-dash-greeting__title">
            Welcome back,{' '}
            {account?.displayName?.trim() ? <Name>{firstName(account.displayName)}</Name> : firstName(null)}
          </h2>
          <p className="vt-dash-greeting__date">{greetingLine(now())}</p>
        </div>
        <Pill kind="dashboard-health" label={health.label} colour={toneColour(health.tone)} />
      </header>

      <div className="vt-dash-figures">
        <FigureCard
          title="Connected VMs"
          kind="connected"
          footnote={known ? connectedFootnote(connected, total) : FLEET_NOT_LOADED}
          trend={
            known &&
            trend && (
              <span
                className="vt-dash-trend"
                style={{ color: roleInkVar(trend.colour) }}
                data-trend={trend.up ? 'up' : 'down'}
              >
                <span aria-hidden="true">{trend.mark}</span>
                <span className="visually-hidden">{trend.up ? 'Up' : 'Down'}</span> {trend.text}
              </span>
            )
          }
        >
          {figure(
            <>
              <CountingNumber value={connected} />
              <span className="vt-dash-figure__of"> / </span>
              <CountingNumber value={total} />
            </>,
          )}
        </FigureCard>
        <FigureCard title="People" kind="people" footnote={known ? peopleFootnote(counts.people) : FLEET_NOT_LOADED}>
          {figure(<CountingNumber value={counts.people} />)}
        </FigureCard>
        <FigureCard
          title="Needs Attention"
          kind="attention"
          footnote={known ? attentionFootnote(counts.attention, counts.transitional) : FLEET_NOT_LOADED}
        >
          {figure(<CountingNumber value={counts.attention} />)}
        </FigureCard>
        <FigureCard title="Uptime Rate" kind="uptime" footnote="online / total">
          {figure(<CountingNumber value={uptime} format={formatUptime} />)}
        </FigureCard>
      </div>

      <div className="vt-dash-panels">
        <section className="vt-dash-panel vt-glass vt-dash-profile" aria-label="Your account">
          <Avatar name={account?.displayName ?? null} pictureUrl={account?.avatarUrl ?? null} size={56} />
          <div className="vt-dash-profile__name">{account?.displayName?.trim() ? account.displayName : '—'}</div>
          <div className="vt-dash-profile__email">{account?.email ?? ''}</div>
          <div className="vt-dash-profile__badges">
            {account?.role && <span className="vt-dash-badge vt-dash-badge--role">{account.role}</span>}
            <span className="vt-dash-badge">Administrator</span>
          </div>
          <div className="vt-dash-profile__login">Last sign-in {lastLogin ?? '—'}</div>
        </section>

        <section className="vt-dash-panel vt-glass" aria-labelledby="vt-dash-activity">
          <div className="vt-dash-panel__head">
            <h3 id="vt-dash-activity" className="vt-dash-panel__title">
              Fleet activity
            </h3>
            <span className="vt-dash-panel__figure" data-testid="activity-total">
              {summary ? durationText(summary.totalSeconds) : '—'}
            </span>
          </div>
          <p className="vt-dash-panel__subtitle">Tracked time by category (last 7 days)</p>
          <ul className="vt-dash-bars" aria-label="Tracked time by category">
            {bars.map((bar) => (
              <li key={bar.label} className="vt-dash-bar" title={bar.tooltip} aria-label={bar.tooltip}>
                <span className="vt-dash-bar__caption" aria-hidden="true">
                  {bar.caption}
                </span>
                <span className="vt-dash-bar__well" aria-hidden="true">
                  <span
                    className="vt-dash-bar__fill"
                    style={{ height: `max(4px, ${bar.height}%)`, background: roleColourVar(bar.colour) }}
                  />
                </span>
                <span className="vt-dash-bar__label" aria-hidden="true">
                  {bar.label}
                </span>
              </li>
            ))}
          </ul>
        </section>

        <section className="vt-dash-panel vt-glass vt-dash-focus" aria-labelledby="vt-dash-focus">
          <h3 id="vt-dash-focus" className="vt-dash-panel__title">
            Productive focus
          </h3>
          <div className="vt-dash-ring" role="img" aria-label={`${share}% productive`}>
            <svg viewBox="0 0 120 120" width="132" height="132" aria-hidden="true" focusable="false">
              <circle className="vt-dash-ring__track" cx="60" cy="60" r={RING_RADIUS} />
              {share > 0 && (
                <circle
                  className="vt-dash-ring__fill"
                  cx="60"
                  cy="60"
                  r={RING_RADIUS}
                  strokeDasharray={`${(RING_LENGTH * Math.min(100, share)) / 100} ${RING_LENGTH}`}
                />
              )}
            </svg>
            <span className="vt-dash-ring__middle" aria-hidden="true">
              <strong data-testid="productive-share">{`${share}%`}</strong>
              <span>{summary ? durationText(summary.productiveSeconds) : 'no data'}</span>
            </span>
          </div>
          <p className="vt-dash-focus__line">{`of ${summary ? durationText(summary.totalSeconds) : '—'} tracked`}</p>
        </section>

        <section className="vt-dash-panel vt-glass" aria-labelledby="vt-dash-attention">
          <div className="vt-dash-panel__head">
            <h3 id="vt-dash-attention" className="vt-dash-panel__title">
              Needs attention
            </h3>
            <span
              className="vt-dash-count"
              style={pillStyle(!known ? 'gray3' : counts.attention > 0 ? 'red' : 'green')}
              data-colour={!known ? 'gray3' : counts.attention > 0 ? 'red' : 'green'}
            >
              {figure(counts.attention)}
            </span>
          </div>
          {attention.length === 0 ? (
            <p className="vt-dash-attention__calm">
              {known ? calmAttentionLine(counts.transitional) : FLEET_NOT_LOADED}
            </p>
          ) : (
            <ul className="vt-dash-attention" aria-label="Machines needing attention">
              {attention.map((machine) => (
                <li key={machine.id} data-machine={machine.id}>
                  <button type="button" className="vt-dash-attention__row" onClick={() => openLiveView(machine)}>
                    <span
                      className="vt-dash-attention__dot"
                      style={{ background: roleColourVar(statusColour(machine.status)) }}
                      aria-hidden="true"
                    />
                    <span className="vt-dash-attention__words">
                      <strong>{machine.vm}</strong>
                      <span>{machine.employee || 'Unassigned'}</span>
                    </span>
                    <span className="vt-dash-attention__status">{statusLabel(machine.status)}</span>
                  </button>
                </li>
              ))}
            </ul>
          )}
        </section>
      </div>

      <section className="vt-dash-machines" aria-labelledby="vt-dash-machines">
        <h2 id="vt-dash-machines" className="vt-dash-section-title">
          Virtual Machines
          {searchText !== '' && (
            <span className="vt-dash-section-title__result"> {resultLine(shown.length, searchText)}</span>
          )}
        </h2>
        {shown.length === 0 ? (
          <div className="vt-dash-empty">
            <strong>{known ? 'No VMs found' : FLEET_NOT_LOADED}</strong>
            {searchText !== '' && <span>{noMatchLine(searchText)}</span>}
          </div>
        ) : (
          <MachineGrid machines={shown} onView={openLiveView} />
        )}
      </section>

      <section className="vt-dash-panel vt-glass vt-dash-intelligence" aria-labelledby="vt-dash-intelligence">
        <div className="vt-dash-panel__head">
          <div>
            <h2 id="vt-dash-intelligence" className="vt-dash-section-title">
              System Intelligence
            </h2>
            <p className="vt-dash-panel__subtitle">Rule-based operational insights</p>
          </div>
          <Pill kind="intelligence" label={intelligence.label} colour={intelligence.colour} />
        </div>
        {known ? (
          <InsightList insights={insights} className="vt-dash-insights" />
        ) : (
          <p className="vt-dash-attention__calm">{NOTHING_KNOWN_TO_REPORT}</p>
        )}
      </section>
    </div>
  );
}
