// The loaded analytics: four figures, the tracked time split into categories and
// the top applications.
import { roleColourVar, roleInkVar } from '../../core/colour-roles';
import { formatCount } from '../../core/format/numbers';
import { TrendDownIcon, TrendUpIcon } from '../../core/views/icons';
import type { ActivitySummary, Category } from './api';
import { CATEGORY_COLOURS, SPLIT_LABELS } from './categories';
import { analyticsDuration } from './durations';
import { sharePercent } from './shares';

const SPLIT: readonly { category: Category; seconds: (s: ActivitySummary) => number }[] = [
  { category: 'Productive', seconds: (s) => s.productiveSeconds },
  { category: 'Neutral', seconds: (s) => s.neutralSeconds },
  { category: 'Unproductive', seconds: (s) => s.unproductiveSeconds },
  { category: 'Unknown', seconds: (s) => s.unknownSeconds },
];

function Figure({ title, value, foot }: { title: string; value: React.ReactNode; foot: React.ReactNode }) {
  return (
    <section className="vt-analytics-figure vt-glass" aria-label={title}>
      <h3 className="vt-analytics-figure__title">{title}</h3>
      <p className="vt-analytics-figure__value">{value}</p>
      <p className="vt-analytics-figure__foot">{foot}</p>
    </section>
  );
}

function Bar({ label, caption, share, colour }: { label: string; caption: string; share: number; colour: string }) {
  return (
    <li className="vt-analytics-bar">
      <span className="vt-analytics-bar__label">{label}</span>
      <span className="vt-analytics-bar__well" aria-hidden="true">
        <span
          className="vt-analytics-bar__fill"
          style={{ width: `${Math.min(100, Math.max(0, share))}%`, background: colour }}
        />
      </span>
      <span className="vt-analytics-bar__caption">{caption}</span>
    </li>
  );
}

export function AnalyticsFigures({ summary }: { summary: ActivitySummary }) {
  const total = summary.totalSeconds;
  const productive = sharePercent(summary.productiveSeconds, total);
  const unproductive = sharePercent(summary.unproductiveSeconds, total);
  const apps = summary.topApplications;
  const largest = apps[0]?.totalSeconds ?? 0;
  const rising = productive >= 50;
  return (
    <>
      <div className="vt-analytics-figures">
        <Figure title="Total Tracked" value={analyticsDuration(total)} foot="across the fleet" />
        <Figure
          title="Productive"
          value={
            <>
              {productive}%
              <span
                className="vt-analytics-trend"
                role="img"
                aria-label={`${productive}%`}
                style={{ color: roleInkVar(rising ? 'green' : 'red') }}
              >
                {rising ? <TrendUpIcon /> : <TrendDownIcon />}
              </span>
            </>
          }
          foot={analyticsDuration(summary.productiveSeconds)}
        />
        <Figure title="Unproductive" value={`${unproductive}%`} foot={analyticsDuration(summary.unproductiveSeconds)} />
        <Figure
          title="Applications"
          value={formatCount(apps.length)}
          foot={apps[0] ? <bdi>{`Top: ${apps[0].applicationName}`}</bdi> : '—'}
        />
      </div>
      <div className="vt-analytics-cards">
        <section className="vt-analytics-card vt-glass" aria-labelledby="vt-analytics-split">
          <header className="vt-analytics-card__head">
            <h3 id="vt-analytics-split" className="vt-analytics-card__title">
              Total tracked time
            </h3>
            <span className="vt-analytics-card__figure">{analyticsDuration(total)}</span>
          </header>
          <ul className="vt-analytics-bars">
            {SPLIT.map(({ category, seconds }) => {
              const part = seconds(summary);
              const share = sharePercent(part, total);
              return (
                <Bar
                  key={category}
                  label={SPLIT_LABELS[category]}
                  caption={`${analyticsDuration(part)} · ${share}%`}
                  share={total > 0 ? (part / total) * 100 : 0}
                  colour={roleColourVar(CATEGORY_COLOURS[category])}
                />
              );
            })}
          </ul>
        </section>
        <section className="vt-analytics-card vt-glass" aria-labelledby="vt-analytics-apps">
          <header className="vt-analytics-card__head">
            <h3 id="vt-analytics-apps" className="vt-analytics-card__title">
              Top applications
            </h3>
          </header>
          <ul className="vt-analytics-bars">
            {apps.map((app) => (
              <Bar
                key={app.applicationName}
                label={app.applicationName}
                caption={analyticsDuration(app.totalSeconds)}
                share={largest > 0 ? (app.totalSeconds / largest) * 100 : 0}
                colour={roleColourVar('purple')}
              />
            ))}
          </ul>
        </section>
      </div>
    </>
  );
}
