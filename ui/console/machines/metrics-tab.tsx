// The drawer's metrics: the machine's current use and the stream's fixed
// quality figures, or why there are none.
import type { CSSProperties } from 'react';
import { roleColourVar } from '../../core/colour-roles';
import {
  barFill,
  MEMORY_TABLE_THRESHOLDS,
  STANDARD_THRESHOLDS,
  usageGauge,
  type UsageGauge,
} from '../workstations/gauges';
import type { ConsoleStatus, Workstation } from '../workstations/workstation';

export function MetricsTab({ machine, shownStatus }: { machine: Workstation; shownStatus: ConsoleStatus }) {
  if (shownStatus !== 'connected') {
    return (
      <div className="vt-drawer__tab-body">
        <div className="vt-drawer__empty">
          <p className="vt-drawer__empty-title">Metrics unavailable</p>
          <p className="vt-drawer__text">VM is {shownStatus === 'connecting' ? 'connecting…' : 'offline'}</p>
        </div>
      </div>
    );
  }
  return (
    <div className="vt-drawer__tab-body">
      <section className="vt-drawer__section" aria-label="Current performance">
        <h3 className="vt-drawer__section-title">CURRENT PERFORMANCE</h3>
        <MetricGauge label="CPU Usage" gauge={usageGauge(machine.cpu, STANDARD_THRESHOLDS)} />
        <MetricGauge label="RAM Usage" gauge={usageGauge(machine.ram, MEMORY_TABLE_THRESHOLDS)} />
        <MetricGauge label="Network Usage" gauge={usageGauge(machine.net, STANDARD_THRESHOLDS)} />
      </section>
      <section className="vt-drawer__section" aria-label="Stream quality">
        <h3 className="vt-drawer__section-title">STREAM QUALITY</h3>
        <dl className="vt-facts">
          <Row label="Resolution" value="1920 × 1080" />
          <Row label="Frame Rate" value="30 FPS" />
          <Row label="Bitrate" value="4.2 Mbps" />
          <Row label="Latency" value="14 ms" />
          <Row label="Connection Quality" value={machine.netLabel} />
        </dl>
      </section>
    </div>
  );
}

function Row({ label, value }: { label: string; value: string }) {
  return (
    <div className="vt-facts__row">
      <dt>{label}</dt>
      <dd>{value}</dd>
    </div>
  );
}

function MetricGauge({ label, gauge }: { label: string; gauge: UsageGauge }) {
  const style = {
    '--usage-colour': roleColourVar(gauge.colour),
    '--usage-fill': `${barFill(gauge)}%`,
  } as CSSProperties;
  return (
    <div className="vt-metric" style={style}>
      <div className="vt-metric__head">
        <span className="vt-metric__label">{label}</span>
        <span className="vt-metric__value">{gauge.text}</span>
      </div>
      <span
        className="vt-usage__track vt-metric__track"
        role="meter"
        aria-label={label}
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={barFill(gauge)}
        aria-valuetext={gauge.measured ? gauge.text : gauge.verdict}
      >
        <span className="vt-usage__fill" />
      </span>
      <div className="vt-metric__scale">
        <span>0%</span>
        <span
          className={`vt-metric__verdict${gauge.verdict === 'High' ? ' vt-metric__verdict--high' : ''}`}
          style={{ '--verdict': roleColourVar(gauge.verdictColour) } as CSSProperties}
        >
          {gauge.verdict}
        </span>
        <span>100%</span>
      </div>
    </div>
  );
}
