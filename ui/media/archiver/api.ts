// The media-archive calls of the service: what waits to be saved, the bytes of
// one file, receipts, the save status, and clearing one workstation. Each
// wrapper raises an ApiError with the service's message or its fixed text.
import { isFields, positiveNumber, text, textOrNone } from '../../core/request/fields';
import { callService, type RequestClient, type ServiceReply } from '../../core/request/service-call';
import type { MediaKind } from './local-path';

export const LIST_FAILED = 'Could not list the recordings and screenshots waiting to be saved.';
export const DOWNLOAD_FAILED = 'Could not download a file to save.';
export const RECEIPTS_FAILED = 'Could not record the saved files.';
export const STATUS_FAILED = 'Could not load the save status.';
export const CLEAR_FAILED = 'Could not clear the saved recordings and screenshots.';

export const PENDING_PAGE_SIZE = 100;

type Client = RequestClient;

export interface PendingMediaItem {
  kind: MediaKind;
  key: string;
  capturedUtc: string;
  employeeName: string;
  vmName: string;
  fileExtension: string;
  virtualMachineId: string;
  downloadPath: string;
  sizeBytes: number | null;
}

export interface PendingMediaPage {
  items: PendingMediaItem[];
  nextCursor: string | null;
}

export interface MediaReceipt {
  kind: MediaKind;
  key: string;
  sizeBytes: number;
}

export interface MediaArchiveStatus {
  pendingRecordings: number;
  pendingRecordingBytes: number;
  pendingScreenshotFiles: number;
  oldestPendingUtc: string | null;
  intakePaused: boolean;
  serverFreeBytes: number;
  serverTotalBytes: number;
  lastSavedUtc: string | null;
  lastSavedDevice: string | null;
}

export interface ClearVmMediaResult {
  recordingsCleared: number;
  screenshotsCleared: number;
  recordingBytes: number;
  screenshotBytes: number;
  recordingsNotSaved: number;
  screenshotFilesNotSaved: number;
}

function pendingItem(value: unknown, kind: MediaKind, reply: ServiceReply): PendingMediaItem {
  if (!isFields(value) || typeof value.key !== 'string' || typeof value.downloadPath !== 'string') return reply.fail();
  const size = value.sizeBytes;
  return {
    kind: value.kind === 'Recording' || value.kind === 'Screenshot' ? value.kind : kind,
    key: value.key,
    capturedUtc: text(value.capturedUtc),
    employeeName: text(value.employeeName),
    vmName: text(value.vmName),
    fileExtension: text(value.fileExtension),
    virtualMachineId: text(value.virtualMachineId),
    downloadPath: value.downloadPath,
    sizeBytes: typeof size === 'number' && Number.isInteger(size) && size >= 0 ? size : null,
  };
}

export async function listPendingMedia(
  client: Client,
  kind: MediaKind,
  cursor: string | null,
  limit: number = PENDING_PAGE_SIZE,
): Promise<PendingMediaPage> {
  const query = new URLSearchParams({ kind, limit: String(limit) });
  if (cursor !== null && cursor !== '') query.set('cursor', cursor);
  const reply = await callService(client, `/api/media-archive/pending?${query.toString()}`, LIST_FAILED);
  const body = await reply.object();
  if (!Array.isArray(body.items)) return reply.fail();
  const items = (body.items as unknown[]).map((item) => pendingItem(item, kind, reply));
  return { items, nextCursor: textOrNone(body.nextCursor) };
}

/** A path on the service's own origin, never "//host", "@host" or another address. */
export function isServicePath(downloadPath: string): boolean {
  return downloadPath.startsWith('/') && !downloadPath.startsWith('//') && !downloadPath.includes('\\');
}

/** Posts receipts; answers the service's texts for the entries it refused. */
export async function postMediaReceipts(
  client: Client,
  deviceName: string,
  items: readonly MediaReceipt[],
): Promise<string[]> {
  const reply = await callService(client, '/api/media-archive/receipts', RECEIPTS_FAILED, {
    method: 'POST',
    body: JSON.stringify({ deviceName, items }),
  });
  const { rejected } = await reply.object();
  if (rejected === undefined || rejected === null) return [];
  if (!Array.isArray(rejected)) return reply.fail();
  return (rejected as unknown[]).map((entry) => (typeof entry === 'string' ? entry : JSON.stringify(entry)));
}

export async function getMediaArchiveStatus(client: Client): Promise<MediaArchiveStatus> {
  const body = await (await callService(client, '/api/media-archive/status', STATUS_FAILED)).object();
  return {
    pendingRecordings: positiveNumber(body.pendingRecordings),
    pendingRecordingBytes: positiveNumber(body.pendingRecordingBytes),
    pendingScreenshotFiles: positiveNumber(body.pendingScreenshotFiles),
    oldestPendingUtc: textOrNone(body.oldestPendingUtc),
    intakePaused: body.intakePaused === true,
    serverFreeBytes: positiveNumber(body.serverFreeBytes),
    serverTotalBytes: positiveNumber(body.serverTotalBytes),
    lastSavedUtc: textOrNone(body.lastSavedUtc),
    lastSavedDevice: textOrNone(body.lastSavedDevice),
  };
}

export async function clearVmMedia(client: Client, vmId: string, asOfUtc: string): Promise<ClearVmMediaResult> {
  const reply = await callService(client, `/api/vms/${encodeURIComponent(vmId)}/media/clear`, CLEAR_FAILED, {
    method: 'POST',
    body: JSON.stringify({ asOfUtc }),
  });
  const body = await reply.object();
  return {
    recordingsCleared: positiveNumber(body.recordingsCleared),
    screenshotsCleared: positiveNumber(body.screenshotsCleared),
    recordingBytes: positiveNumber(body.recordingBytes),
    screenshotBytes: positiveNumber(body.screenshotBytes),
    recordingsNotSaved: positiveNumber(body.recordingsNotSaved),
    screenshotFilesNotSaved: positiveNumber(body.screenshotFilesNotSaved),
  };
}
