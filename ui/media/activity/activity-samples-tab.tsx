// The "Activity" tab of the Activity Logs page: one machine's samples, page by
// page, filtered by category. The page that hosts it gives it a client and,
// if it likes, its own way of loading the machine list.
import { useEffect, useRef, useState } from 'react';
import { apiClient } from '../../core/api-client';
import { errorMessage } from '../../core/api-error';
import { formatCount } from '../../core/format/numbers';
import { formatInstant } from '../../core/local-date-time';
import { ImageIcon } from '../../core/views/icons';
import { LoadingIndicator } from '../../core/views/loading-indicator';
import { loadFleet } from '../../console/workstations/api';
import type { ServiceMachineRecord } from '../../console/workstations/workstation';
import {
  ACTIVITY_FAILED,
  SCREENSHOT_FAILED,
  fetchSamples,
  fetchTaskScreenshot,
  type ActivitySample,
  type Category,
  type Client,
  type SamplePage,
} from './api';
import { CATEGORY_COLOURS } from './categories';
import { CategoryChip } from './category-rules-card';
import { sampleDuration } from './durations';
import { sampleTarget } from './sample-link';
import { TaskScreenshotViewer, viewerTitle } from './task-screenshot-viewer';
import { roleColourVar } from '../../core/colour-roles';
import { FailureLine } from '../../core/views/failure-line';
import './activity.css';

export const SAMPLES_PAGE_SIZE = 25;
export const MACHINES_FAILED = 'Failed to load VMs.';
const CHIPS: readonly (Category | 'All')[] = ['All', 'Productive', 'Neutral', 'Unproductive', 'Unknown'];
const COLUMNS = ['Time', 'Application', 'Window / URL', 'Task', 'Category', 'Duration'];

export type MachineLoader = (signal: AbortSignal) => Promise<readonly ServiceMachineRecord[]>;

export interface ActivitySamplesTabProps {
  client?: Client;
  loadMachines?: MachineLoader;
}

const defaultMachines: MachineLoader = (signal) => loadFleet(apiClient, signal);

/** "{first}–{last} of {total}" */
export function sampleRangeText(page: number, total: number, pageSize = SAMPLES_PAGE_SIZE): string {
  const first = total === 0 ? 0 : (page - 1) * pageSize + 1;
  return `${formatCount(first)}–${formatCount(Math.min(page * pageSize, total))} of ${formatCount(total)}`;
}

type MachinesLoad =
  | { kind: 'loading' }
  | { kind: 'failed'; message: string }
  | { kind: 'loaded'; machines: readonly ServiceMachineRecord[] };
type SamplesLoad =
  { kind: 'idle' } | { kind: 'loading' } | { kind: 'failed'; message: string } | { kind: 'loaded'; page: SamplePage };

function TargetCell({ sample }: { sample: ActivitySample }) {
  const target = sampleTarget(sample);
  if (target.kind === 'link')
    return (
      <a href={target.href} target="_blank" rel="noopener noreferrer" className="vt-samples__link">
        {target.href}
      </a>
    );
  if (target.kind === 'address') return <span title={target.text}>{target.text}</span>;
  return <span>{target.text}</span>;
}

export function ActivitySamplesTab({ client = apiClient, loadMachines = defaultMachines }: ActivitySamplesTabProps) {
  const [machines, setMachines] = useState<MachinesLoad>({ kind: 'loading' });
  const [vmId, setVmId] = useState('');
  const [category, setCategory] = useState<Category | null>(null);
  const [page, setPage] = useState(1);
  const [refreshes, setRefreshes] = useState(0);
  const [samples, setSamples] = useState<SamplesLoad>({ kind: 'idle' });
  const [failure, setFailure] = useState<string | null>(null);
  const [viewing, setViewing] = useState<{ title: string; image: Blob } | null>(null);
  const shotRequest = useRef<AbortController | null>(null);

  useEffect(() => {
    const controller = new AbortController();
    loadMachines(controller.signal).then(
      (list) => {
        if (controller.signal.aborted) return;
        setMachines({ kind: 'loaded', machines: list });
        setVmId(list[0]?.id ?? '');
      },
      (error: unknown) => {
        if (!controller.signal.aborted) setMachines({ kind: 'failed', message: errorMessage(error, MACHINES_FAILED) });
      },
    );
    return () => controller.abort();
  }, [loadMachines]);

  useEffect(() => {
    if (!vmId) return;
    const controller = new AbortController();
    setSamples({ kind: 'loading' });
    setFailure(null);
    fetchSamples({ vmId, category, page, pageSize: SAMPLES_PAGE_SIZE }, client, controller.signal).then(
      (answer) => {
        if (!controller.signal.aborted) setSamples({ kind: 'loaded', page: answer });
      },
      (error: unknown) => {
        if (controller.signal.aborted) return;
        setSamples({ kind: 'failed', message: errorMessage(error, ACTIVITY_FAILED) });
      },
    );
    return () => controller.abort();
  }, [client, vmId, category, page, refreshes]);

  useEffect(() => () => shotRequest.current?.abort(), []);

  const chooseMachine = (id: string) => {
    setVmId(id);
    setPage(1);
  };
  const chooseCategory = (c: Category | null) => {
    setCategory(c);
    setPage(1);
  };
  const openShot = (sample: ActivitySample) => {
    if (!sample.screenshotRef) return;
    shotRequest.current?.abort();
    const controller = new AbortController();
    shotRequest.current = controller;
    setFailure(null);
    fetchTaskScreenshot(sample.screenshotRef, client, controller.signal).then(
      (image) => {
        if (!controller.signal.aborted) setViewing({ title: viewerTitle(sample), image });
      },
      (error: unknown) => {
        if (!controller.signal.aborted) setFailure(errorMessage(error, SCREENSHOT_FAILED));
      },
    );
  };

  if (machines.kind === 'failed') return <FailureLine text={machines.message} />;
  const list = machines.kind === 'loaded' ? machines.machines : [];
  const answer = samples.kind === 'loaded' ? samples.page : null;
  const redLine = samples.kind === 'failed' ? samples.message : failure;
  return (
    <div className="vt-samples">
      <div className="vt-samples__toolbar">
        <select
          className="vt-input vt-samples__machine"
          aria-label="Machine"
          value={vmId}
          disabled={list.length === 0}
          onChange={(e) => chooseMachine(e.target.value)}
        >
          {list.length === 0 && <option value="">No VMs</option>}
          {list.map((m) => (
            <option key={m.id} value={m.id}>
              {`${m.name} (${m.employeeName || m.vmCode})`}
            </option>
          ))}
        </select>
        <div className="vt-samples__chips" role="group" aria-label="Category">
          {CHIPS.map((chip) => {
            const selected = chip === 'All' ? category === null : category === chip;
            const colour = roleColourVar(chip === 'All' ? 'blue' : CATEGORY_COLOURS[chip]);
            return (
              <button
                key={chip}
                type="button"
                className={`vt-samples__chip${selected ? ' vt-samples__chip--selected' : ''}`}
                aria-pressed={selected}
                style={selected ? { background: colour, borderColor: colour } : undefined}
                onClick={() => chooseCategory(chip === 'All' ? null : chip)}
              >
                {chip}
              </button>
            );
          })}
        </div>
        <button type="button" className="vt-button" disabled={!vmId} onClick={() => setRefreshes((n) => n + 1)}>
          Refresh
        </button>
      </div>
      {redLine && <FailureLine text={redLine} />}
      {(machines.kind === 'loading' || samples.kind === 'loading') && <LoadingIndicator />}
      {answer && answer.totalCount === 0 && (
        <div className="vt-analytics-empty">
          <p className="vt-analytics-empty__title">No activity recorded for this machine yet</p>
          <p className="vt-analytics-empty__text">
            Samples appear here once the agent reports activity (enable Activity Logging in Policies).
          </p>
        </div>
      )}
      {answer && answer.items.length > 0 && (
        <table className="vt-samples__table">
          <thead>
            <tr>
              {COLUMNS.map((c) => (
                <th key={c} scope="col">
                  {c.toUpperCase()}
                </th>
              ))}
              <th scope="col">
                <span className="visually-hidden">Task screenshot</span>
              </th>
            </tr>
          </thead>
          <tbody>
            {answer.items.map((s) => (
              <tr key={s.id}>
                <td className="vt-samples__time">{formatInstant(s.capturedUtc) ?? s.capturedUtc}</td>
                <td>{s.applicationName}</td>
                <td className="vt-samples__target">
                  <TargetCell sample={s} />
                </td>
                <td>{s.taskLabel || '—'}</td>
                <td>
                  <CategoryChip category={s.category} />
                </td>
                <td className="vt-samples__duration">{sampleDuration(s.durationSeconds)}</td>
                <td>
                  {s.screenshotRef && (
                    <button
                      type="button"
                      className="vt-samples__shot"
                      title="View task screenshot"
                      aria-label="View task screenshot"
                      onClick={() => openShot(s)}
                    >
                      <ImageIcon />
                    </button>
                  )}
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
      {answer && answer.totalCount > SAMPLES_PAGE_SIZE && (
        <nav className="vt-samples__pager" aria-label="Sample pages">
          <button
            type="button"
            className="vt-button"
            aria-label="Previous page"
            disabled={page <= 1}
            onClick={() => setPage(page - 1)}
          >
            ‹
          </button>
          <span>{sampleRangeText(page, answer.totalCount)}</span>
          <button
            type="button"
            className="vt-button"
            aria-label="Next page"
            disabled={page * SAMPLES_PAGE_SIZE >= answer.totalCount}
            onClick={() => setPage(page + 1)}
          >
            ›
          </button>
        </nav>
      )}
      {viewing && <TaskScreenshotViewer title={viewing.title} image={viewing.image} onClose={() => setViewing(null)} />}
    </div>
  );
}
