// One employee's screenshots: the header with its counts and actions, the
// date filter, the notice, the days of the shown page, the selection bar,
// the viewer and the deletion dialogs.
import { useCallback, useMemo, useState, type ReactNode } from 'react';
import { formatCount } from '../../core/format/numbers';
import { InlineNotice } from '../../core/views/inline-notice';
import { LoadingIndicator } from '../../core/views/loading-indicator';
import { Pager } from '../../core/views/pager';
import { SelectionBar } from '../../core/views/selection-bar';
import type { PageNotice } from '../save-panel/panel-state';
import { deleteScreenshot, PAGE_SIZE, type ScreenshotSample } from './api';
import { useBulkDeletion } from '../retention/use-bulk-deletion';
import { deletionRequest } from './bulk-deletion-request';
import { screenshotDeletion, type BulkControl } from './bulk-deletions';
import { DaySection } from './day-section';
import { DeleteScreenshotDialog } from './delete-screenshot-dialog';
import { GroupCheckBox } from '../../core/views/group-check-box';
import { checkState } from './page-load';
import { daySections, daySum, headerCount } from './screenshot-days';
import { ScreenshotFilterBar } from './screenshot-filter-bar';
import type { ScreenshotServices } from './screenshot-services';
import { ScreenshotViewer } from './screenshot-viewer';
import { useWorkstationScreenshots, type WorkstationScreenshots } from './use-workstation-screenshots';
import { viewerPosition } from './viewer-moves';

export const SCREENSHOT_DELETED = 'Screenshot deleted.';

/** What the page lends the view for its header. */
export interface WorkstationExtras {
  /** The retention badge of screenshots. */
  badge?: ReactNode;
  /** "Save & Clear" for this employee; its notice goes to the view, which then reloads. */
  saveAndClear?: (onNotice: (notice: PageNotice) => void) => ReactNode;
  /** Reloads what the page shows beside the view (the retention overview). */
  onReload?: () => void;
}

interface Props extends WorkstationExtras {
  vmId: string;
  employee: string;
  canDelete: boolean;
  services: ScreenshotServices;
}

export function WorkstationView(props: Props) {
  const state = useWorkstationScreenshots(props.vmId, props.services);
  return <WorkstationScreenshotsView {...props} state={state} />;
}

function WorkstationScreenshotsView({
  vmId,
  employee,
  canDelete,
  services,
  state,
  badge,
  saveAndClear,
  onReload,
}: Props & { state: WorkstationScreenshots }) {
  const [notice, setNotice] = useState<PageNotice | null>(null);
  const [deleting, setDeleting] = useState<ScreenshotSample | null>(null);
  const { samples, selected, open } = state;
  const sections = useMemo(() => (samples === null ? [] : daySections(samples)), [samples]);
  const pageIds = useMemo(() => (samples ?? []).map((sample) => sample.id), [samples]);
  const { reload: reloadView, clearSelection, closeViewer } = state;

  const reload = useCallback(() => {
    reloadView();
    onReload?.();
  }, [reloadView, onReload]);

  const bulk = useBulkDeletion({ kind: 'screenshots', setNotice, reload, clearSelection, client: services.client });
  const startBulk = (control: BulkControl) => {
    const deletion = screenshotDeletion(vmId, employee, control);
    if (deletion === null) return;
    void bulk.start(
      deletionRequest(deletion, employee, () => {
        closeViewer();
        reload();
      }),
    );
  };

  const confirmDelete = async (sample: ScreenshotSample) => {
    await deleteScreenshot(services.client, vmId, sample.id);
    setDeleting(null);
    closeViewer();
    setNotice({ tone: 'success', text: SCREENSHOT_DELETED });
    reload();
  };

  const pager = (position: 'top' | 'bottom') => (
    <Pager
      page={state.page}
      pageSize={PAGE_SIZE}
      total={state.totalCount}
      noun="screenshots"
      position={position}
      busy={samples === null}
      onPageChange={state.goToPage}
    />
  );

  const counted = state.loaded ? headerCount(state.range !== null, state.totalCount, state.days) : null;

  return (
    <div className="vt-shots__workstation">
      <div className="vt-shots__head">
        <div className="vt-shots__head-start">
          {canDelete && samples !== null && samples.length > 0 && (
            <GroupCheckBox
              className="vt-shots__check"
              label="Select all screenshots on this page"
              state={checkState(selected, pageIds)}
              onToggle={() => state.toggleGroup(pageIds)}
            />
          )}
          <h4 className="vt-shots__heading">
            TASK SCREENSHOTS
            {counted !== null && <span className="vt-shots__heading-count">{` · ${formatCount(counted)}`}</span>}
          </h4>
          {badge}
        </div>
        <div className="vt-shots__head-actions">
          {canDelete &&
            saveAndClear?.((saved) => {
              setNotice(saved);
              reload();
            })}
          {canDelete && daySum(state.days) > 0 && (
            <button
              type="button"
              className="vt-button vt-button--danger"
              onClick={() => startBulk({ kind: 'employee' })}
            >
              Delete all for employee
            </button>
          )}
          <button type="button" className="vt-button" onClick={reload}>
            Refresh
          </button>
        </div>
      </div>

      <ScreenshotFilterBar
        from={state.from}
        to={state.to}
        canDeleteRange={canDelete && state.range !== null}
        onFrom={state.setFrom}
        onTo={state.setTo}
        onClear={state.clearRange}
        onDeleteRange={() => startBulk({ kind: 'range', from: state.from, to: state.to })}
      />

      {notice !== null && <InlineNotice tone={notice.tone} text={notice.text} onDismiss={() => setNotice(null)} />}
      {bulk.progress}

      {state.error !== null ? (
        <p className="vt-shots__error" role="alert">
          {state.error}
        </p>
      ) : samples === null ? (
        <LoadingIndicator />
      ) : samples.length === 0 ? (
        <div className="vt-shots__empty">
          {state.range !== null ? (
            <>
              <p className="vt-shots__empty-title">No screenshots in this date range</p>
              <p>Choose different dates or clear the filter.</p>
            </>
          ) : (
            <>
              <p className="vt-shots__empty-title">No screenshots yet</p>
              <p>Screenshots appear here once the agent captures them (enable activity screenshots in Policies).</p>
            </>
          )}
        </div>
      ) : (
        <>
          {pager('top')}
          {sections.map((section) => (
            <DaySection
              key={section.date}
              section={section}
              days={state.days}
              canDelete={canDelete}
              selected={selected}
              services={services}
              onOpen={state.openSample}
              onToggle={state.toggle}
              onToggleGroup={state.toggleGroup}
              onDelete={setDeleting}
              onDeleteDay={(date) => startBulk({ kind: 'day', date })}
            />
          ))}
          {pager('bottom')}
        </>
      )}

      {canDelete && (
        <SelectionBar
          count={selected.size}
          noun="screenshot"
          onClear={clearSelection}
          onDeleteSelected={() => startBulk({ kind: 'selected', ids: [...selected] })}
        />
      )}

      {open !== null && (
        <ScreenshotViewer
          sample={open.sample}
          position={open.index < 0 ? null : viewerPosition(state.page, open.index, state.totalCount)}
          canPrevious={state.canMove('previous')}
          canNext={state.canMove('next')}
          canDelete={canDelete}
          covered={deleting !== null || bulk.dialog !== null}
          services={services}
          onMove={state.move}
          onDelete={setDeleting}
          onClose={closeViewer}
        />
      )}
      {deleting !== null && (
        <DeleteScreenshotDialog
          sample={deleting}
          employee={employee}
          onConfirm={() => confirmDelete(deleting)}
          onClose={() => setDeleting(null)}
        />
      )}
      {bulk.dialog}
    </div>
  );
}
