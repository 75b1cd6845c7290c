// The media-archive calls of the service: what waits to be saved, the bytes of
// one file, receipts, the save status, and clearing one workstation. Each
// wrapper raises an Error with the service's message or its fixed text.
import type { ApiClient } from '../../core/api-client';
import { readErrorText } from '../../core/api-error';
import type { MediaKind } from './local-path';

export const LIST_FAILED = 'Could not list the recordings and screenshots waiting to be saved.';
export const DOWNLOAD_FAILED = 'Could not download a file to save.';
export const RECEIPTS_FAILED = 'Could not record the saved files.';
export const STATUS_FAILED = 'Could not load the save status.';
export const CLEAR_FAILED = 'Could not clear the saved recordings and screenshots.';

export const PENDING_PAGE_SIZE = 100;

type Client = Pick<ApiClient, 'request'>;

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

type Fields = Record<string, unknown>;

const isFields = (value: unknown): value is Fields =>
  value !== null && typeof value === 'object' && !Array.isArray(value);
const text = (value: unknown): string => (typeof value === 'string' ? value : '');
const textOrNone = (value: unknown): string | null => (typeof value === 'string' && value !== '' ? value : null);
const count = (value: unknown): number => (typeof value === 'number' && Number.isFinite(value) && value > 0 ? value : 0);

/** Sends one request; a refused answer or a failed connection raises the call's text. */
async function send(client: Client, path: string, init: RequestInit, failure: string): Promise<Response> {
  let response: Response;
  try {
    response = await client.request(path, init);
  } catch {
    throw new Error(failure);
  }
  if (!response.ok) throw new Error(await readErrorText(response, failure));
  return response;
}

async function readJson(response: Response, failure: string): Promise<unknown> {
  try {
    return (await response.json()) as unknown;
  } catch {
    throw new Error(failure);
  }
}

function pendingItem(value: unknown, kind: MediaKind): PendingMediaItem {
  if (!isFields(value) || typeof value.key !== 'string' || typeof value.downloadPath !== 'string') {
    throw new Error(LIST_FAILED);
  }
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
  const response = await send(client, `/api/media-archive/pending?${query.toString()}`, {}, LIST_FAILED);
  const body = await readJson(response, LIST_FAILED);
  if (!isFields(body) || !Array.isArray(body.items)) throw new Error(LIST_FAILED);
  return { items: body.items.map((item) => pendingItem(item, kind)), nextCursor: textOrNone(body.nextCursor) };
}

/**
 * The raw bytes of one file. Only a path on the service is fetched: anything
 * else (another origin, "//host", "@host") would carry the bearer token away.
 */
export async function fetchMediaBytes(client: Client, downloadPath: string): Promise<ArrayBuffer> {
  if (!downloadPath.startsWith('/') || downloadPath.startsWith('//') || downloadPath.includes('\\')) {
    throw new Error(DOWNLOAD_FAILED);
  }
  const response = await send(client, downloadPath, {}, DOWNLOAD_FAILED);
  try {
    return await response.arrayBuffer();
  } catch {
    throw new Error(DOWNLOAD_FAILED);
  }
}

/** Posts receipts; answers the service's texts for the entries it refused. */
export async function postMediaReceipts(
  client: Client,
  deviceName: string,
  items: readonly MediaReceipt[],
): Promise<string[]> {
  const response = await send(
    client,
    '/api/media-archive/receipts',
    { method: 'POST', body: JSON.stringify({ deviceName, items }) },
    RECEIPTS_FAILED,
  );
  const body = await readJson(response, RECEIPTS_FAILED);
  if (!isFields(body)) throw new Error(RECEIPTS_FAILED);
  if (body.rejected === undefined || body.rejected === null) return [];
  if (!Array.isArray(body.rejected)) throw new Error(RECEIPTS_FAILED);
  return body.rejected.map((entry) => (typeof entry === 'string' ? entry : JSON.stringify(entry)));
}

export async function getMediaArchiveStatus(client: Client): Promise<MediaArchiveStatus> {
  const response = await send(client, '/api/media-archive/status', {}, STATUS_FAILED);
  const body = await readJson(response, STATUS_FAILED);
  if (!isFields(body)) throw new Error(STATUS_FAILED);
  return {
    pendingRecordings: count(body.pendingRecordings),
    pendingRecordingBytes: count(body.pendingRecordingBytes),
    pendingScreenshotFiles: count(body.pendingScreenshotFiles),
    oldestPendingUtc: textOrNone(body.oldestPendingUtc),
    intakePaused: body.intakePaused === true,
    serverFreeBytes: count(body.serverFreeBytes),
    serverTotalBytes: count(body.serverTotalBytes),
    lastSavedUtc: textOrNone(body.lastSavedUtc),
    lastSavedDevice: textOrNone(body.lastSavedDevice),
  };
}

export async function clearVmMedia(client: Client, vmId: string, asOfUtc: string): Promise<ClearVmMediaResult> {
  const response = await send(
    client,
    `/api/vms/${encodeURIComponent(vmId)}/media/clear`,
    { method: 'POST', body: JSON.stringify({ asOfUtc }) },
    CLEAR_FAILED,
  );
  const body = await readJson(response, CLEAR_FAILED);
  if (!isFields(body)) throw new Error(CLEAR_FAILED);
  return {
    recordingsCleared: count(body.recordingsCleared),
    screenshotsCleared: count(body.screenshotsCleared),
    recordingBytes: count(body.recordingBytes),
    screenshotBytes: count(body.screenshotBytes),
    recordingsNotSaved: count(body.recordingsNotSaved),
    screenshotFilesNotSaved: count(body.screenshotFilesNotSaved),
  };
}
