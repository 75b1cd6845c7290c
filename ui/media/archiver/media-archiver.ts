// The media archiver: the background loop that saves the service's pending
// recordings and screenshots into the local archive folder through the host,
// and tells the service which files this computer now holds.
//
// Public API (one shared instance per page, `mediaArchiver`):
//   subscribe(listener) → unsubscribe   listeners run synchronously after each status change
//   getStatus()                          the current ArchiverStatus (replaced whole on change)
//   start() / stop()                     follow the signed-in state inside the desktop host
//   chooseFolder()                       host folder picker; a chosen folder starts a pass
//   refreshServerStatus()                fetches the service's save status; failures are silent
//   watchServerStatus(insideHost) → stop one refresh now, and every 60 s outside the host
//   runPass(vmId?)                       one pass now (after any pass in flight); files saved
//   saveAndClear(vmId)                   saves one workstation's files, then clears it on the service
//
// A pass: recordings, then screenshots, page by page (100 per page), one file
// at a time: the host fetches the file from the service with the page's access
// token, checks its length and saves it; the page checks the size the host
// reports, and posts receipts every 25 files with the device name. A token the
// service refuses is refreshed once and the file asked for again.
// Unrestricted passes repeat every 60 s; failures double the delay up to 10 min.
import type { ApiClient } from '../../core/api-client';
import type { ArchiveBridge, ArchiveWriteResult } from '../../core/archive-bridge';
import { ApiError, errorMessage } from '../../core/api-error';
import { createObservableStore, sameMembers } from '../../core/observable-store';
import {
  clearVmMedia,
  DOWNLOAD_FAILED,
  getMediaArchiveStatus,
  isServicePath,
  listPendingMedia,
  postMediaReceipts,
  PENDING_PAGE_SIZE,
  type ClearVmMediaResult,
  type MediaArchiveStatus,
  type MediaReceipt,
  type PendingMediaItem,
} from './api';
import { localFilePath, type MediaKind } from './local-path';

export const BASE_DELAY_MS = 60_000;
export const MAX_DELAY_MS = 600_000;
export const RECEIPT_BATCH = 25;
export const STATUS_REFRESH_MS = 60_000;
export const FALLBACK_DEVICE_NAME = 'this computer';
export const NO_FOLDER = 'Choose a folder to save to first.';
export const SIZE_MISMATCH = 'A saved file does not match what was downloaded; it will be retried.';
const PASS_FAILED = 'Saving failed.';

export interface ArchiverStatus {
  folder: string | null;
  running: boolean;
  lastPassUtc: string | null;
  savedThisSession: number;
  savedBytesThisSession: number;
  lastError: string | null;
  server: MediaArchiveStatus | null;
}

export type SaveAndClearResult = ClearVmMediaResult & { saved: number };

export interface MediaArchiver {
  subscribe(listener: () => void): () => void;
  getStatus(): ArchiverStatus;
  start(): Promise<void>;
  stop(): void;
  chooseFolder(): Promise<string | null>;
  refreshServerStatus(): Promise<void>;
  watchServerStatus(insideHost: boolean): () => void;
  runPass(vmId?: string): Promise<number>;
  saveAndClear(vmId: string): Promise<SaveAndClearResult>;
}

export interface MediaArchiverDeps {
  client: Pick<ApiClient, 'request' | 'getAccessToken' | 'refreshAccessToken'>;
  bridge: Pick<ArchiveBridge, 'getFolder' | 'deviceName' | 'chooseFolder' | 'saveFromService'>;
  /** Milliseconds since the epoch; the test clock in tests. */
  now?: () => number;
}

export const INITIAL_STATUS: ArchiverStatus = {
  folder: null,
  running: false,
  lastPassUtc: null,
  savedThisSession: 0,
  savedBytesThisSession: 0,
  lastError: null,
  server: null,
};

function isRefusedToken(error: unknown): boolean {
  return error instanceof Error && (error as Error & { status?: unknown }).status === 401;
}

export function refusedReceipts(rejected: readonly string[]): string {
  return `The server refused ${rejected.length} saved file(s): ${rejected[0] ?? ''}`;
}

export function createMediaArchiver(deps: MediaArchiverDeps): MediaArchiver {
  const now = deps.now ?? (() => Date.now());
  const store = createObservableStore<ArchiverStatus>(INITIAL_STATUS, sameMembers);
  const status = store.getSnapshot;
  let started = false;
  // Bumped by every start and stop, so that a pass begun in an earlier period schedules nothing.
  let period = 0;
  let timer: ReturnType<typeof setTimeout> | null = null;
  let delay = BASE_DELAY_MS;
  let deviceName: string | null = null;
  // The end of the last pass queued; the next one waits for it.
  let tail: Promise<unknown> = Promise.resolve();

  const update = (change: Partial<ArchiverStatus>): void => {
    store.update((current) => ({ ...current, ...change }));
  };

  const cancelTimer = (): void => {
    if (timer !== null) clearTimeout(timer);
    timer = null;
  };

  const schedule = (ms: number): void => {
    if (!started) return;
    cancelTimer();
    timer = setTimeout(() => {
      timer = null;
      // A timer-run pass has no caller; its failure shows through lastError.
      runPass().catch(() => undefined);
    }, ms);
  };

  const refreshServerStatus = async (): Promise<void> => {
    try {
      update({ server: await getMediaArchiveStatus(deps.client) });
    } catch {
      // Keeps the last known status.
    }
  };

  const sendBatch = async (batch: MediaReceipt[]): Promise<void> => {
    const rejected = await postMediaReceipts(deps.client, deviceName ?? FALLBACK_DEVICE_NAME, batch);
    if (rejected.length > 0) throw new Error(refusedReceipts(rejected));
    batch.length = 0;
  };

  const saveThroughHost = async (item: PendingMediaItem, kind: MediaKind): Promise<ArchiveWriteResult> => {
    // Only a path on the service goes to the host, which refuses anything else too.
    if (!isServicePath(item.downloadPath)) throw new ApiError(DOWNLOAD_FAILED, 0);
    const save = (accessToken: string | null) =>
      deps.bridge.saveFromService({
        downloadPath: item.downloadPath,
        relativePath: localFilePath(item),
        expectedSize: item.sizeBytes,
        kind,
        accessToken,
      });
    const sentWith = deps.client.getAccessToken();
    try {
      return await save(sentWith);
    } catch (error) {
      if (!isRefusedToken(error)) throw error;
      // A token refreshed meanwhile is the answer; otherwise refresh once, as the API client does.
      const held = deps.client.getAccessToken();
      const renewed = (held !== null && held !== sentWith) || (await deps.client.refreshAccessToken());
      if (!renewed) throw new ApiError(DOWNLOAD_FAILED, 401);
      return save(deps.client.getAccessToken());
    }
  };

  const saveKind = async (kind: MediaKind, vmId: string | undefined): Promise<number> => {
    let cursor: string | null = null;
    let saved = 0;
    const batch: MediaReceipt[] = [];
    do {
      const page = await listPendingMedia(deps.client, kind, cursor, PENDING_PAGE_SIZE);
      for (const item of page.items) {
        if (vmId !== undefined && item.virtualMachineId !== vmId) continue;
        // The bytes never enter the page: the host fetches, checks and saves them.
        const written = await saveThroughHost(item, kind);
        if (item.sizeBytes !== null && written.size !== item.sizeBytes) throw new Error(SIZE_MISMATCH);
        batch.push({ kind, key: item.key, sizeBytes: written.size });
        saved += 1;
        update({
          savedThisSession: status().savedThisSession + 1,
          savedBytesThisSession: status().savedBytesThisSession + written.size,
        });
        if (batch.length >= RECEIPT_BATCH) await sendBatch(batch);
      }
      cursor = page.nextCursor;
    } while (cursor !== null && cursor !== '');
    if (batch.length > 0) await sendBatch(batch);
    return saved;
  };

  const pass = async (vmId: string | undefined): Promise<number> => {
    const startedIn = period;
    const unrestricted = vmId === undefined;
    if (status().folder === null) {
      await refreshServerStatus();
      if (unrestricted && startedIn === period) schedule(delay);
      return 0;
    }
    update({ running: true });
    let saved = 0;
    let failure: unknown = null;
    try {
      saved += await saveKind('Recording', vmId);
      saved += await saveKind('Screenshot', vmId);
      delay = BASE_DELAY_MS;
      update({ lastError: null });
    } catch (error) {
      failure = error;
      delay = Math.min(delay * 2, MAX_DELAY_MS);
      update({ lastError: errorMessage(error, PASS_FAILED) });
    }
    update({ running: false, lastPassUtc: new Date(now()).toISOString() });
    await refreshServerStatus();
    if (unrestricted && startedIn === period) schedule(delay);
    if (failure !== null) throw failure instanceof Error ? failure : new Error(errorMessage(failure, PASS_FAILED));
    return saved;
  };

  const runPass = (vmId?: string): Promise<number> => {
    const result = tail.then(() => pass(vmId));
    tail = result.catch(() => undefined);
    return result;
  };

  return {
    subscribe: store.subscribe,
    getStatus: store.getSnapshot,
    async start() {
      if (started) return;
      started = true;
      period += 1;
      const startedIn = period;
      try {
        const folder = await deps.bridge.getFolder();
        if (startedIn !== period) return;
        update({ folder });
        deviceName = await deps.bridge.deviceName();
      } catch (error) {
        if (startedIn !== period) return;
        update({ lastError: errorMessage(error, PASS_FAILED) });
      }
      if (startedIn === period) schedule(0);
    },
    stop() {
      if (!started) return;
      started = false;
      period += 1;
      cancelTimer();
    },
    async chooseFolder() {
      const folder = await deps.bridge.chooseFolder();
      if (folder === null) return null;
      update({ folder, lastError: null });
      schedule(0);
      return folder;
    },
    refreshServerStatus,
    watchServerStatus(insideHost) {
      void refreshServerStatus();
      if (insideHost) return () => undefined;
      const every = setInterval(() => void refreshServerStatus(), STATUS_REFRESH_MS);
      return () => clearInterval(every);
    },
    runPass,
    async saveAndClear(vmId) {
      if (status().folder === null) throw new Error(NO_FOLDER);
      // Taken before anything is saved, so that files captured during the pass stay.
      const cutOff = new Date(now()).toISOString();
      const saved = await runPass(vmId);
      const cleared = await clearVmMedia(deps.client, vmId, cutOff);
      await refreshServerStatus();
      return { ...cleared, saved };
    },
  };
}
