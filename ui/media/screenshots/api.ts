// The Screenshots page's service calls. Each wrapper raises the service's
// message, else its own fixed failure text.
import { positiveNumber, records, text, textOrNone, type Fields } from '../../core/request/fields';
import { callService, type RequestClient } from '../../core/request/service-call';

export const PAGE_FAILED = 'Failed to load screenshots.';
export const DAYS_FAILED = 'Failed to load screenshot days.';
export const IMAGE_FAILED = 'Failed to load the screenshot.';
export const DELETE_FAILED = 'Failed to delete the screenshot.';

export const PAGE_SIZE = 100;

export interface ScreenshotSample {
  id: string;
  /** Where the image is fetched from; none when the image is unavailable. */
  screenshotRef: string | null;
  capturedUtc: string;
  category: string;
  taskLabel: string | null;
  applicationName: string | null;
  windowTitle: string | null;
  url: string | null;
}

export interface ScreenshotPage {
  items: ScreenshotSample[];
  totalCount: number;
}

export interface ScreenshotDay {
  /** "2026-12-15" in the local calendar of the offset sent. */
  date: string;
  count: number;
}

/** The instants a date range is sent as, end exclusive. */
export interface UtcRange {
  fromUtc: string;
  toUtc: string;
}

const vmPath = (vmId: string, rest: string): string => `/api/vms/${encodeURIComponent(vmId)}/screenshots${rest}`;

function sample(record: Fields): ScreenshotSample {
  return {
    id: text(record['id']),
    screenshotRef: textOrNone(record['screenshotRef']),
    capturedUtc: text(record['capturedUtc']),
    category: text(record['category']),
    taskLabel: textOrNone(record['taskLabel']),
    applicationName: textOrNone(record['applicationName']),
    windowTitle: textOrNone(record['windowTitle']),
    url: textOrNone(record['url']),
  };
}

export function screenshotPagePath(vmId: string, page: number, range: UtcRange | null): string {
  const query = new URLSearchParams({ page: String(page), pageSize: String(PAGE_SIZE) });
  if (range !== null) {
    query.set('fromUtc', range.fromUtc);
    query.set('toUtc', range.toUtc);
  }
  return vmPath(vmId, `/page?${query.toString()}`);
}

export async function fetchScreenshotPage(
  client: RequestClient,
  vmId: string,
  page: number,
  range: UtcRange | null,
  signal?: AbortSignal,
): Promise<ScreenshotPage> {
  const reply = await callService(client, screenshotPagePath(vmId, page, range), PAGE_FAILED, { signal });
  const body = await reply.object();
  if (!Array.isArray(body['items'])) reply.fail();
  return { items: records(body['items']).map(sample), totalCount: positiveNumber(body['totalCount']) };
}

/** Screenshots per local day; the offset is east-positive minutes (UTC+1 sends 60). */
export async function fetchScreenshotDays(
  client: RequestClient,
  vmId: string,
  utcOffsetMinutes: number,
  signal?: AbortSignal,
): Promise<ScreenshotDay[]> {
  const path = vmPath(vmId, `/days?utcOffsetMinutes=${utcOffsetMinutes}`);
  const list = await (await callService(client, path, DAYS_FAILED, { signal })).array();
  return records(list).map((day) => ({ date: text(day['date']), count: positiveNumber(day['count']) }));
}

/** The image's bytes as a blob, typed as the service sent them. */
export async function fetchScreenshotImage(
  client: RequestClient,
  screenshotRef: string,
  signal?: AbortSignal,
): Promise<Blob> {
  const path = `/api/activity/screenshots/${encodeURIComponent(screenshotRef)}`;
  const reply = await callService(client, path, IMAGE_FAILED, { signal });
  const type = reply.response.headers.get('content-type') ?? '';
  return new Blob([await reply.bytes()], { type });
}

export async function deleteScreenshot(client: RequestClient, vmId: string, id: string): Promise<void> {
  await callService(client, vmPath(vmId, `/${encodeURIComponent(id)}`), DELETE_FAILED, { method: 'DELETE' });
}
