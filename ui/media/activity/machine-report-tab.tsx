// The `report` tab of a workstation's details panel: the end-of-day report of a
// chosen day (today in UTC at most), generated or regenerated on request.
import { useEffect, useState } from 'react';
import { roleColourVar } from '../../core/colour-roles';
import { errorMessage } from '../../core/api-error';
import { formatInstant } from '../../core/local-date-time';
import { LoadingIndicator } from '../../core/views/loading-indicator';
import { GENERATE_FAILED, REPORT_FAILED, fetchReport, generateReport, type Client, type DayReport } from './api';
import { reportDuration } from './durations';
import { breakText, isReportDay, utcToday } from './report-day';
import { sharePercent } from './shares';
import { FailureLine } from '../../core/views/failure-line';
import './activity.css';

interface Props {
  machineId: string;
  client: Client;
  now?: () => Date;
}

type ReportLoad =
  { kind: 'loading' } | { kind: 'failed'; message: string } | { kind: 'loaded'; report: DayReport | null };

const systemNow = () => new Date();

function TopList({ title, items }: { title: string; items: { name: string; seconds: number }[] }) {
  return (
    <section className="vt-report__top" aria-label={title}>
      <h4 className="vt-drawer__section-title">{title}</h4>
      {items.length === 0 ? (
        <p className="vt-report__none">—</p>
      ) : (
        <ol className="vt-report__list">
          {items.slice(0, 5).map((i) => (
            <li key={i.name}>
              <bdi className="vt-report__name">{i.name}</bdi>
              <span className="vt-report__seconds">{reportDuration(i.seconds)}</span>
            </li>
          ))}
        </ol>
      )}
    </section>
  );
}

export function ReportView({ report }: { report: DayReport }) {
  const total = report.totalSeconds;
  const split = [
    { key: 'productive', seconds: report.productiveSeconds, colour: 'green' as const },
    { key: 'neutral', seconds: report.neutralSeconds, colour: 'blue' as const },
    { key: 'unproductive', seconds: report.unproductiveSeconds, colour: 'red' as const },
  ];
  const breaks = breakText(report.breakCount, report.breakSeconds);
  const template = report.model === 'template';
  return (
    <div className="vt-report">
      <section className="vt-report__card" aria-labelledby="vt-report-summary">
        <header className="vt-report__head">
          <h4 id="vt-report-summary" className="vt-report__title">
            End-of-day summary
          </h4>
          <span
            className="vt-report__model"
            title={template ? 'Deterministic summary (no Claude key configured)' : `Written by ${report.model}`}
          >
            {template ? 'Template' : report.model}
          </span>
        </header>
        <p className="vt-report__narrative">{report.narrative}</p>
      </section>
      <p className="vt-report__line">
        <span>{`PRODUCTIVITY · ${reportDuration(total)} tracked`}</span>
        {breaks && <span className="vt-report__breaks">{breaks}</span>}
      </p>
      <div className="vt-report__split" aria-hidden="true">
        {split.map((s) => (
          <span
            key={s.key}
            style={{ width: `${total > 0 ? (s.seconds / total) * 100 : 0}%`, background: roleColourVar(s.colour) }}
          />
        ))}
      </div>
      <ul className="vt-report__legend">
        {split.map((s) => (
          <li key={s.key}>
            <span className="vt-report__dot" style={{ background: roleColourVar(s.colour) }} aria-hidden="true" />
            {`${sharePercent(s.seconds, total)}% ${s.key}`}
          </li>
        ))}
      </ul>
      <div className="vt-report__tops">
        <TopList title="TOP APPLICATIONS" items={report.topApps} />
        <TopList title="TOP WEBSITES" items={report.topSites.map((s) => ({ name: s.host, seconds: s.seconds }))} />
      </div>
      {report.taskHighlights.length > 0 && (
        <section aria-label="Tasks observed">
          <h4 className="vt-drawer__section-title">TASKS OBSERVED</h4>
          <ul className="vt-report__tasks">
            {report.taskHighlights.map((t) => (
              <li key={t} className="vt-report__task">
                <bdi>{t}</bdi>
              </li>
            ))}
          </ul>
        </section>
      )}
      <p className="vt-report__generated">{`Generated ${formatInstant(report.generatedUtc) ?? report.generatedUtc}`}</p>
    </div>
  );
}

export function MachineReportTab({ machineId, client, now = systemNow }: Props) {
  const [today] = useState(() => utcToday(now()));
  const [day, setDay] = useState(today);
  const [load, setLoad] = useState<ReportLoad>({ kind: 'loading' });
  const [generating, setGenerating] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);

  useEffect(() => {
    const controller = new AbortController();
    setLoad({ kind: 'loading' });
    setFailure(null);
    fetchReport(machineId, day, client, controller.signal).then(
      (report) => {
        if (!controller.signal.aborted) setLoad({ kind: 'loaded', report });
      },
      (error: unknown) => {
        if (!controller.signal.aborted) setLoad({ kind: 'failed', message: errorMessage(error, REPORT_FAILED) });
      },
    );
    return () => controller.abort();
  }, [machineId, day, client]);

  const generate = async () => {
    setGenerating(true);
    setFailure(null);
    try {
      const report = await generateReport(machineId, day, client);
      setLoad({ kind: 'loaded', report });
    } catch (error) {
      setFailure(errorMessage(error, GENERATE_FAILED));
    } finally {
      setGenerating(false);
    }
  };

  const report = load.kind === 'loaded' ? load.report : null;
  const redLine = load.kind === 'failed' ? load.message : failure;
  return (
    <div className="vt-drawer__tab-body">
      <section className="vt-drawer__section" aria-label="Report" aria-busy={load.kind === 'loading' || undefined}>
        <div className="vt-report__toolbar">
          <label className="vt-report__day">
            <span className="vt-drawer__section-title">DAY</span>
            <input
              className="vt-input"
              type="date"
              value={day}
              max={today}
              onChange={(e) => {
                if (isReportDay(e.target.value, today)) setDay(e.target.value);
              }}
            />
          </label>
          <button
            type="button"
            className="vt-button vt-button--primary"
            disabled={generating || load.kind === 'loading'}
            onClick={() => void generate()}
          >
            {generating ? 'Generating…' : report ? 'Regenerate' : 'Generate report'}
          </button>
        </div>
        {redLine && <FailureLine text={redLine} />}
        {load.kind === 'loading' && <LoadingIndicator />}
        {load.kind === 'loaded' && !report && (
          <div className="vt-report__empty">
            <p className="vt-drawer__empty-title">No report for this day yet</p>
            <p className="vt-drawer__text">Generate one to summarise the employee's apps, sites and tasks.</p>
          </div>
        )}
        {report && <ReportView report={report} />}
      </section>
    </div>
  );
}
