// The service calls of the recordings list and its player. Each wrapper raises
// the service's message, else its own fixed failure text.
import { apiClient } from '../../core/api-client';
import { member, positiveNumber, records, text } from '../../core/request/fields';
import { callService, type RequestClient } from '../../core/request/service-call';

export const PAGE_FAILED = 'Failed to load recordings.';
export const CONTENT_FAILED = 'Failed to load the recording.';
export const DELETE_FAILED = 'Failed to delete the recording.';

/** Recordings per page: the service is asked for this many at a time. */
export const PAGE_SIZE = 100;

export type Client = RequestClient;

export interface Recording {
  id: string;
  startedUtc: string;
  durationSeconds: number;
  sizeBytes: number;
  kind: string;
}

export interface RecordingPage {
  items: Recording[];
  totalCount: number;
}

/** "OnDemand" marks a recording someone asked for; every other kind is an ordinary one. */
export const isOnDemand = (recording: Pick<Recording, 'kind'>): boolean => recording.kind === 'OnDemand';

function readRecording(fields: Record<string, unknown>): Recording | null {
  const id = text(fields.id);
  if (id === '') return null;
  return {
    id,
    startedUtc: text(fields.startedUtc),
    durationSeconds: typeof fields.durationSeconds === 'number' ? fields.durationSeconds : 0,
    sizeBytes: positiveNumber(fields.sizeBytes),
    kind: text(fields.kind),
  };
}

export async function fetchRecordingPage(
  vmId: string,
  page: number,
  client: Client = apiClient,
  signal?: AbortSignal,
): Promise<RecordingPage> {
  const path = `/api/vms/${encodeURIComponent(vmId)}/recordings/page?page=${page}&pageSize=${PAGE_SIZE}`;
  const reply = await callService(client, path, PAGE_FAILED, { signal });
  const body = await reply.object();
  const items = records(member(body, 'items'))
    .map(readRecording)
    .filter((entry): entry is Recording => entry !== null);
  return { items, totalCount: positiveNumber(member(body, 'totalCount')) };
}

/** The video as the service stores it; the player plays whatever container it is. */
export async function fetchRecordingContent(
  id: string,
  client: Client = apiClient,
  signal?: AbortSignal,
): Promise<Blob> {
  const reply = await callService(client, `/api/recordings/${encodeURIComponent(id)}/content`, CONTENT_FAILED, {
    signal,
  });
  try {
    // Straight into a blob: a recording of tens of megabytes is not copied again.
    return await reply.response.blob();
  } catch (error) {
    if (signal?.aborted) throw error;
    return reply.fail();
  }
}

export async function deleteRecording(id: string, client: Client = apiClient): Promise<void> {
  await callService(client, `/api/recordings/${encodeURIComponent(id)}`, DELETE_FAILED, { method: 'DELETE' });
}
