// "Save to this computer": the archiver's progress and the service's save
// status. Inside the desktop host it also chooses the folder, saves at once
// and switches start at login; in a plain browser it points to the desktop app.
import { useEffect, useId, useMemo, useRef, useState, useSyncExternalStore } from 'react';
import type { ArchiveBridge } from '../../core/archive-bridge';
import { errorMessage } from '../../core/api-error';
import { formatBytes } from '../../core/format/bytes';
import { formatCount } from '../../core/format/numbers';
import type { ArchiverStatus, MediaArchiver } from '../archiver/media-archiver';
import { formatLastSaved, panelTone, serverAlert } from './panel-state';
import { AlertMark, FolderMark, InfoMark, SaveMark, TickMark } from './save-panel-icons';
import { VerifySavedFiles, type VerifyHost } from './verify-saved-files';
import './save-panel.css';

export type SavePanelHost = Pick<ArchiveBridge, 'isAvailable' | 'autostartEnabled' | 'setAutostart'> & VerifyHost;

const ACTION_FAILED = 'The desktop app could not do that.';

interface Props {
  archiver: MediaArchiver;
  host: SavePanelHost;
  /** The clock that decides whether waiting files are overdue. */
  now?: () => number;
}

/** How often a running pass's counts are redrawn at most. */
export const COUNTS_REDRAW_MS = 500;

const onlyCountsMoved = (shown: ArchiverStatus, next: ArchiverStatus) =>
  shown.running &&
  next.running &&
  shown.folder === next.folder &&
  shown.lastError === next.lastError &&
  shown.lastPassUtc === next.lastPassUtc &&
  shown.server === next.server;

/**
 * The archiver's status as views draw it. While a pass runs, a change of its
 * counts alone is drawn at most every COUNTS_REDRAW_MS: a redraw of the page
 * costs more than the host takes to save a small file, and the page waits
 * behind it. Any other change is drawn at once.
 */
export function drawnStatus(archiver: MediaArchiver, now: () => number = Date.now) {
  let shown = archiver.getStatus();
  let shownAt = now();
  let timer: ReturnType<typeof setTimeout> | null = null;
  const listeners = new Set<() => void>();
  let unsubscribe: (() => void) | null = null;

  const publish = () => {
    if (timer !== null) clearTimeout(timer);
    timer = null;
    shown = archiver.getStatus();
    shownAt = now();
    listeners.forEach((listener) => listener());
  };
  const heard = () => {
    const next = archiver.getStatus();
    if (next === shown) return;
    if (!onlyCountsMoved(shown, next)) return publish();
    const wait = shownAt + COUNTS_REDRAW_MS - now();
    if (wait <= 0) return publish();
    timer ??= setTimeout(publish, wait);
  };

  return {
    subscribe(listener: () => void) {
      listeners.add(listener);
      if (unsubscribe === null) {
        unsubscribe = archiver.subscribe(heard);
        heard();
      }
      return () => {
        listeners.delete(listener);
        if (listeners.size > 0 || unsubscribe === null) return;
        unsubscribe();
        unsubscribe = null;
        if (timer !== null) clearTimeout(timer);
        timer = null;
      };
    },
    getSnapshot: () => shown,
  };
}

export function useArchiverStatus(archiver: MediaArchiver) {
  const view = useMemo(() => drawnStatus(archiver), [archiver]);
  return useSyncExternalStore(view.subscribe, view.getSnapshot);
}

export function SavePanel({ archiver, host, now = Date.now }: Props) {
  const titleId = useId();
  const status = useArchiverStatus(archiver);
  const [insideHost] = useState(() => host.isAvailable());
  const [autostart, setAutostartState] = useState<boolean | null>(null);
  const [panelError, setPanelError] = useState<string | null>(null);
  const [switching, setSwitching] = useState(false);
  const closed = useRef(false);

  useEffect(() => {
    closed.current = false;
    const stopWatching = archiver.watchServerStatus(insideHost);
    if (insideHost) {
      host.autostartEnabled().then(
        (enabled) => {
          if (!closed.current) setAutostartState(enabled);
        },
        () => undefined,
      );
    }
    return () => {
      closed.current = true;
      stopWatching();
    };
  }, [archiver, host, insideHost]);

  const fail = (error: unknown) => {
    if (!closed.current) setPanelError(errorMessage(error, ACTION_FAILED));
  };

  const chooseFolder = () => {
    setPanelError(null);
    archiver.chooseFolder().catch(fail);
  };

  const saveNow = () => {
    setPanelError(null);
    archiver.runPass().catch(fail);
  };

  const toggleAutostart = () => {
    if (autostart === null || switching) return;
    setSwitching(true);
    host.setAutostart(!autostart).then(
      (enabled) => {
        if (closed.current) return;
        setAutostartState(enabled);
        setSwitching(false);
      },
      (error: unknown) => {
        fail(error);
        if (!closed.current) setSwitching(false);
      },
    );
  };

  const nowMs = now();
  const tone = panelTone(status, nowMs);
  const server = status.server;
  const alert = serverAlert(server, nowMs);
  const errorLine = panelError ?? status.lastError;

  return (
    <section className={`vt-save-panel vt-save-panel--${tone}`} aria-labelledby={titleId} data-tone={tone}>
      <div className="vt-save-panel__header">
        <SaveMark className="vt-save-panel__icon" />
        <h2 id={titleId} className="vt-save-panel__title">
          Save to this computer
        </h2>
        {status.running && (
          <span className="vt-save-panel__saving" role="status">
            <span className="vt-spinner" aria-hidden="true" />
            Saving…
          </span>
        )}
        <span className="vt-save-panel__spacer" />
        {insideHost && status.folder !== null && (
          <button type="button" className="vt-button vt-button--primary" disabled={status.running} onClick={saveNow}>
            Save now
          </button>
        )}
      </div>

      {alert !== null && (
        <p className="vt-save-panel__alert">
          <AlertMark />
          <span>{alert}</span>
        </p>
      )}

      <p className="vt-save-panel__status">
        {server === null ? (
          'Loading…'
        ) : (
          <>
            Waiting to be saved: <strong>{formatCount(server.pendingRecordings)}</strong> recordings (
            {formatBytes(server.pendingRecordingBytes)}) and{' '}
            <strong>{formatCount(server.pendingScreenshotFiles)}</strong> screenshots. Last saved:{' '}
            <strong>{formatLastSaved(server.lastSavedUtc)}</strong>
            {server.lastSavedDevice !== null && ` on ${server.lastSavedDevice}`}.
            {server.serverTotalBytes > 0 &&
              ` Server space free: ${formatBytes(server.serverFreeBytes)} of ${formatBytes(server.serverTotalBytes)}.`}{' '}
            Saved files are removed from the server 24 hours after they were captured.
          </>
        )}
      </p>

      {insideHost ? (
        <div className="vt-save-panel__folder-line">
          <FolderMark />
          {status.folder !== null ? (
            <code className="vt-save-panel__folder">{status.folder}</code>
          ) : (
            <strong className="vt-save-panel__no-folder">Choose a folder to start saving.</strong>
          )}
          <button type="button" className="vt-button" onClick={chooseFolder}>
            {status.folder !== null ? 'Change folder' : 'Choose folder'}
          </button>
          {autostart !== null && (
            <label className="vt-save-panel__autostart">
              <input type="checkbox" checked={autostart} disabled={switching} onChange={toggleAutostart} />
              Start with Windows (keeps saving in the background)
            </label>
          )}
          {status.folder !== null && <VerifySavedFiles host={host} />}
          {status.savedThisSession > 0 && (
            <span className="vt-save-panel__saved">
              <TickMark />
              {formatCount(status.savedThisSession)} saved ({formatBytes(status.savedBytesThisSession)}) since the app
              started
            </span>
          )}
        </div>
      ) : (
        <p className="vt-save-panel__hint">
          <InfoMark />
          <span>
            Saving is done by the VarnelTeam desktop app on an admin's computer; open it there to choose the folder.
          </span>
        </p>
      )}

      {errorLine !== null && (
        <p className="vt-save-panel__error" role="alert">
          <AlertMark />
          <span>{errorLine}</span>
        </p>
      )}
    </section>
  );
}
