// The work calendar: one UTC month at a time, its worked days marked.
import { useEffect, useState } from 'react';
import type { RequestClient } from '../../../core/request/service-call';
import { ChevronIcon } from '../../../core/views/icons';
import { loadCalendar, type CalendarDay } from '../api';
import { WorkspacePanel } from '../frame/workspace-panel';
import {
  currentUtcMonth,
  monthCells,
  monthHeading,
  sameMonth,
  stepMonth,
  WEEKDAY_HEADINGS,
  workedDayCount,
  workedDaysText,
  type Month,
} from './calendar-rules';
import './calendar.css';

export function WorkCalendar({ client, size }: { client: RequestClient; size: 'small' | 'large' }) {
  const [month, setMonth] = useState<Month>(() => currentUtcMonth(Date.now()));
  const [days, setDays] = useState<CalendarDay[]>([]);
  const [loading, setLoading] = useState(true);
  const [round, setRound] = useState(0);

  useEffect(() => {
    const controller = new AbortController();
    setLoading(true);
    loadCalendar(client, month.year, month.month, controller.signal)
      .catch(() => [] as CalendarDay[])
      .then((answer) => {
        if (controller.signal.aborted) return;
        setDays(answer);
        setLoading(false);
      });
    return () => controller.abort();
  }, [client, month, round]);

  const now = Date.now();
  const thisMonth = currentUtcMonth(now);
  const actions = [
    ...(sameMonth(month, thisMonth) ? [] : [{ label: 'Go to this month', run: () => setMonth(thisMonth) }]),
    { label: 'Refresh', run: () => setRound((n) => n + 1) },
  ];

  return (
    <WorkspacePanel
      title="Work calendar"
      className={`ws-calendar ws-calendar--${size}`}
      menu={{ name: 'Calendar options', actions }}
    >
      <div className="ws-calendar__head">
        <button
          type="button"
          className="ws-icon-button"
          aria-label="Previous month"
          onClick={() => setMonth((m) => stepMonth(m, -1))}
        >
          <ChevronIcon />
        </button>
        <p className="ws-calendar__month" aria-live="polite">
          {monthHeading(month)}
        </p>
        <button
          type="button"
          className="ws-icon-button ws-forward"
          aria-label="Next month"
          onClick={() => setMonth((m) => stepMonth(m, 1))}
        >
          <ChevronIcon />
        </button>
      </div>
      <div className="ws-calendar__grid" role="grid" aria-label={monthHeading(month)}>
        <div role="row" className="ws-calendar__row">
          {WEEKDAY_HEADINGS.map((d, i) => (
            <span key={i} role="columnheader" className="ws-calendar__weekday">
              {d}
            </span>
          ))}
        </div>
        {rowsOf(monthCells(month, loading ? [] : days, now)).map((row, r) => (
          <div role="row" className="ws-calendar__row" key={r}>
            {row.map((cell, c) =>
              cell.day === null ? (
                <span key={c} role="gridcell" className="ws-calendar__cell ws-calendar__cell--blank" />
              ) : (
                <span
                  key={c}
                  role="gridcell"
                  className={`ws-calendar__cell${cell.worked ? ' ws-calendar__cell--worked' : ''}${
                    cell.today ? ' ws-calendar__cell--today' : ''
                  }`}
                  title={cell.tooltip}
                  aria-label={`${cell.day}: ${cell.tooltip}`}
                  aria-current={cell.today ? 'date' : undefined}
                >
                  {cell.day}
                </span>
              ),
            )}
          </div>
        ))}
      </div>
      <p className="ws-muted ws-calendar__footer">{loading ? 'Loading…' : workedDaysText(workedDayCount(days))}</p>
    </WorkspacePanel>
  );
}

function rowsOf<T>(cells: T[]): T[][] {
  const rows: T[][] = [];
  for (let i = 0; i < cells.length; i += 7) rows.push(cells.slice(i, i + 7));
  return rows;
}
