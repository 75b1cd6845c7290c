// "Save to this computer": the archiver's progress and the service's save
// status. Inside the desktop host it also chooses the folder, saves at once
// and switches start at login; in a plain browser it points to the desktop app.
import { useEffect, useId, useRef, useState, useSyncExternalStore } from 'react';
import type { ArchiveBridge } from '../../core/archive-bridge';
import { errorMessage } from '../../core/api-error';
import { formatBytes } from '../../core/format/bytes';
import { formatCount } from '../../core/format/numbers';
import type { MediaArchiver } from '../archiver/media-archiver';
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

export function useArchiverStatus(archiver: MediaArchiver) {
  return useSyncExternalStore(archiver.subscribe, archiver.getStatus);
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
