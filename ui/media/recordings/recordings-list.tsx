// One workstation's recordings: the header with its counts and actions, the
// notice, the error, the player, the pager around the rows and the selection
// bar. The Screen Recordings page and the machine drawer's tab both show it.
import { useCallback, useEffect, useRef, useState } from 'react';
import { GroupCheckBox } from '../../core/views/group-check-box';
import { InlineNotice } from '../../core/views/inline-notice';
import { LoadingIndicator } from '../../core/views/loading-indicator';
import { Pager } from '../../core/views/pager';
import { SelectionBar } from '../../core/views/selection-bar';
import { RetentionBadgeWithDialog } from '../retention/retention-badge';
import { useBulkDeletion } from '../retention/use-bulk-deletion';
import { useRetentionOverview } from '../retention/use-retention-overview';
import type { PageNotice } from '../save-panel/panel-state';
import { SaveAndClearButton } from '../save-panel/save-and-clear-button';
import { PAGE_SIZE, type Recording } from './api';
import { deleteAllRequest, deleteSelectedRequest } from './recording-bulk-requests';
import { RecordingDeleteDialog } from './recording-delete-dialog';
import { oneDeletedNotice } from './recording-deletion-texts';
import { RecordingPlayer } from './recording-player';
import { RecordingRow } from './recording-row';
import {
  afterDeletion,
  employeeLabel,
  headerCounts,
  selectAllState,
  selectedSize,
  type Deleted,
} from './recording-rules';
import type { RecordingsServices } from './recordings-services';
import { useRecordingPlayer } from './use-recording-player';
import { useRecordingsList } from './use-recordings-list';
import './recordings.css';

export interface RecordingsListProps {
  vmId: string;
  /** The workstation's employee; dialogs say "this employee" without one. */
  employeeName: string | null;
  /** "DeleteRecordings": selection, deletion and Save & Clear. */
  canDelete: boolean;
  services: RecordingsServices;
}

export function RecordingsList({ vmId, employeeName, canDelete, services }: RecordingsListProps) {
  const list = useRecordingsList(vmId, services.client);
  const player = useRecordingPlayer(services.client, services.videoUrls, list.setError);
  const { close } = player;
  const { setError } = list;
  const startPlayer = player.play;
  // A new playback clears the error line, which a failed one before may have left.
  const play = useCallback(
    (recording: Recording) => {
      setError(null);
      startPlayer(recording);
    },
    [setError, startPlayer],
  );
  const [notice, setNotice] = useState<PageNotice | null>(null);
  const [deleting, setDeleting] = useState<Recording | null>(null);
  const employee = employeeLabel(employeeName);
  const { recordings, selected, page } = list;
  const shown = recordings ?? [];
  const openId = player.open?.recording.id ?? null;
  const openOnPage = openId !== null && shown.some((recording) => recording.id === openId);

  // A reload that no longer shows the open recording takes its player away.
  useEffect(() => {
    if (recordings !== null && openId !== null && !openOnPage) close();
  }, [recordings, openId, openOnPage, close]);

  const { setSelected } = list;
  const retention = useRetentionOverview(services.client);
  // A background job ends long after its request was made: the steps read the list as it is then.
  const now = useRef({ openId, page });
  now.current = { openId, page };
  const afterDeleted = (deleted: Deleted) => {
    const steps = afterDeletion(deleted, now.current.openId, now.current.page);
    if (steps.closePlayer) close();
    setSelected(new Set());
    setDeleting(null);
    if (steps.goToPage !== null) list.goToPage(steps.goToPage);
    else list.reload();
    retention.reload();
  };

  const bulk = useBulkDeletion({
    kind: 'recordings',
    setNotice,
    reload: list.reload,
    clearSelection: () => setSelected(new Set()),
    client: services.client,
  });
  // A background job may have deleted more than was asked: its end counts as everything.
  const jobRunning = useRef<string | null>(null);
  jobRunning.current = bulk.jobId;
  const afterBulk = (deleted: Deleted) => () => afterDeleted(jobRunning.current !== null ? 'all' : deleted);

  const toggle = useCallback(
    (id: string) =>
      setSelected((before) => {
        const next = new Set(before);
        if (!next.delete(id)) next.add(id);
        return next;
      }),
    [setSelected],
  );

  const allState = selectAllState(selected, shown);
  const loaded = recordings !== null && !list.loadFailed;

  const pager = (position: 'top' | 'bottom') =>
    loaded && (
      <Pager
        page={page}
        pageSize={PAGE_SIZE}
        total={list.total}
        noun="recordings"
        position={position}
        onPageChange={list.goToPage}
      />
    );

  return (
    <section className="vt-recordings" aria-label="Screen recordings">
      <header className="vt-recordings__header">
        {canDelete && shown.length > 0 && (
          <GroupCheckBox
            className="vt-recordings__select-all"
            label="Select all recordings on this page"
            state={allState}
            onToggle={() => setSelected(allState === 'all' ? new Set() : new Set(shown.map((r) => r.id)))}
          />
        )}
        <h3 className="vt-recordings__heading">
          SCREEN RECORDINGS
          <span className="vt-recordings__counts">{headerCounts(list.total, recordings)}</span>
        </h3>
        <RetentionBadgeWithDialog kind="recordings" retention={retention} client={services.client} />
        <div className="vt-recordings__actions">
          {canDelete && (
            <SaveAndClearButton
              vmId={vmId}
              employeeName={employee}
              archiver={services.archiver}
              host={services.host}
              onNotice={(next) => {
                setNotice(next);
                list.reload();
              }}
            />
          )}
          {canDelete && shown.length > 0 && (
            <button
              type="button"
              className="vt-button vt-button--danger"
              disabled={bulk.counting}
              onClick={() => void bulk.start(deleteAllRequest(vmId, employee, afterBulk('all')))}
            >
              Delete all for employee
            </button>
          )}
          <button type="button" className="vt-button" onClick={list.reload}>
            Refresh
          </button>
        </div>
      </header>

      {notice && <InlineNotice tone={notice.tone} text={notice.text} onDismiss={() => setNotice(null)} />}
      {bulk.progress}

      {list.error !== null && (
        <p className="vt-recordings__error" role="alert">
          {list.error}
        </p>
      )}

      {player.open !== null && (openOnPage || recordings === null) && (
        <RecordingPlayer recording={player.open.recording} videoUrl={player.open.videoUrl} onClose={close} />
      )}

      {pager('top')}
      <RecordingsContent
        recordings={recordings}
        loadFailed={list.loadFailed}
        canDelete={canDelete}
        selected={selected}
        playingId={openOnPage ? openId : null}
        onToggle={toggle}
        onPlay={play}
        onDelete={setDeleting}
      />
      {pager('bottom')}

      {canDelete && (
        <SelectionBar
          count={selected.size}
          noun="recording"
          sizeBytes={selectedSize(selected, shown)}
          onClear={() => setSelected(new Set())}
          onDeleteSelected={() => {
            const ids = [...selected];
            void bulk.start(deleteSelectedRequest(vmId, ids, employee, afterBulk(ids)));
          }}
        />
      )}

      {bulk.dialog}
      {deleting && (
        <RecordingDeleteDialog
          recording={deleting}
          employee={employee}
          client={services.client}
          onDeleted={(recording) => {
            setNotice({ tone: 'success', text: oneDeletedNotice(recording.sizeBytes) });
            afterDeleted([recording.id]);
          }}
          onClose={() => setDeleting(null)}
        />
      )}
    </section>
  );
}

interface ContentProps {
  recordings: Recording[] | null;
  loadFailed: boolean;
  canDelete: boolean;
  selected: ReadonlySet<string>;
  playingId: string | null;
  onToggle(id: string): void;
  onPlay(recording: Recording): void;
  onDelete(recording: Recording): void;
}

function RecordingsContent({ recordings, loadFailed, canDelete, selected, playingId, ...actions }: ContentProps) {
  if (recordings === null) return <LoadingIndicator />;
  if (loadFailed)
    return (
      <div className="vt-recordings__empty">
        <p className="vt-recordings__empty-title">Could not load recordings</p>
        <p>This is not the same as “no recordings” — nothing here says whether this machine has any.</p>
      </div>
    );
  if (recordings.length === 0)
    return (
      <div className="vt-recordings__empty">
        <p className="vt-recordings__empty-title">No recordings yet</p>
        <p>Recordings appear here once the agent uploads them (enable Screen Recording in Policies).</p>
      </div>
    );
  return (
    <ul className="vt-recordings__rows" aria-label="Recordings">
      {recordings.map((recording) => (
        <RecordingRow
          key={recording.id}
          recording={recording}
          canDelete={canDelete}
          selected={selected.has(recording.id)}
          playing={recording.id === playingId}
          {...actions}
        />
      ))}
    </ul>
  );
}
